#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
build_dir="${BUILD_DIR:-build}"
scripts/install-deps.sh test
cmake -S . -B "$build_dir" -G Ninja -DVEXILUNE_SHOW_ONLY=OFF ${CMAKE_ARGS:-} > /dev/null
cmake --build "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
