#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
build_dir="${BUILD_DIR:-build}"
scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja ${CMAKE_ARGS:-} > /dev/null
cmake --build "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
