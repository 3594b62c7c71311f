#!/usr/bin/env bash
# Installs what the show needs, builds it quietly and starts it in run/,
# which holds its data files and keeps the SOUND.CFG written on the first
# start. The build's full output is kept in build/build.log and shown only
# when the build fails.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p build
log=build/build.log
: >"$log"
scripts/install-deps.sh show --log "$log"
echo "Building vexilune (full log: $log)"
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXILUNE_SHOW_ONLY=ON &&
       cmake --build build --target vexilune; } >>"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed (log above, kept in $log)" >&2
  exit 1
fi
mkdir -p run
cp -f assets/vexilune.mod assets/vexilune.fnt run/ 2>/dev/null || true
cd run
exec ../build/vexilune
