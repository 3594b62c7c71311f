#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
root="$(pwd)"
build_dir="${BUILD_DIR:-build}"
scripts/install-deps.sh test
cmake -S . -B "$build_dir" -G Ninja -DVEXILUNE_SHOW_ONLY=OFF ${CMAKE_ARGS:-} > /dev/null
cmake --build "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
# The Windows build and its tests under wine, with warnings as errors when
# this build has them (VEXILUNE_WINDOWS=0 skips them).
werror=OFF
case "${CMAKE_ARGS:-}" in *VEXILUNE_WERROR=ON*) werror=ON ;; esac
[ "${VEXILUNE_WINDOWS:-1}" = 0 ] || VEXILUNE_WERROR=$werror "$root/windows.sh" --test "$build_dir"
