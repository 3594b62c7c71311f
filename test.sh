#!/usr/bin/env bash
# Sets up and runs every test: installs what the tests need (Debian packages,
# puppeteer-core from npm), builds the web build (web.sh) and the native build,
# then runs ctest. The tests themselves install nothing and need no network:
# ctest in the build directory reruns them. The test labelled release (the
# scripts and two releases in a copy of the clone whose path holds a space)
# runs only when CTEST_ARGS asks, e.g. CTEST_ARGS="-L release".
#   BUILD_DIR (build), WEB_BUILD_DIR (build-web), CMAKE_ARGS, CTEST_ARGS
set -euo pipefail
cd "$(dirname "$0")"
root="$(pwd)"
build_dir="${BUILD_DIR:-build}"
web_build_dir="$(realpath -m "${WEB_BUILD_DIR:-build-web}")"
scripts/install-deps.sh test
WEB_BUILD_DIR="$web_build_dir" ./web.sh --build
scripts/puppeteer.sh "$web_build_dir"
source scripts/build-lock.sh
hold_build_lock "$build_dir" test.sh
cmake -S . -B "$build_dir" -G Ninja -DVEXILUNE_SHOW_ONLY=OFF -DVEXILUNE_WEB_BUILD_DIR="$web_build_dir" \
  ${CMAKE_ARGS:-} > /dev/null
cmake --build "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" ${CTEST_ARGS:--LE release}
# The Windows build and its tests under wine, with warnings as errors when
# this build has them (VEXILUNE_WINDOWS=0 skips them).
werror=OFF
case "${CMAKE_ARGS:-}" in *VEXILUNE_WERROR=ON*) werror=ON ;; esac
[ "${VEXILUNE_WINDOWS:-1}" = 0 ] || VEXILUNE_WERROR=$werror "$root/windows.sh" --test "$build_dir"
