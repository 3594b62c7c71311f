#!/usr/bin/env bash
# Builds the show and starts it in run/, which holds its data files and keeps
# the SOUND.CFG written on the first start.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --target vexilune
mkdir -p run
cp -f assets/vexilune.mod assets/vexilune.fnt run/ 2>/dev/null || true
cd run
exec ../build/vexilune
