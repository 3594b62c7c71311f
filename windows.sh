#!/usr/bin/env bash
# Builds the show for 64-bit Windows: build-win/vexilune.exe and
# build-win/vexilune-capture.exe, statically linked (no DLL beside them).
# Everything comes from Debian's archive: the mingw-w64 cross compilers, and
# SDL2, libxmp, libdeflate, libpng and googletest built from their Debian
# source packages (cached in build-win/deps/).
#   ./windows.sh                      builds the two programs
#   ./windows.sh --test [NATIVE_DIR]  also the unit tests, and runs them and
#                                     the programs under wine; the capture is
#                                     compared with NATIVE_DIR's (default build/)
# VEXILUNE_WERROR=ON makes a compiler warning an error, as in CI. A second
# windows.sh in the same clone waits for this one.
set -euo pipefail
cd "$(dirname "$0")"
root="$(pwd)"
test=0
native_dir=build
case "${1:-}" in
  "") ;;
  --test) test=1; native_dir="${2:-build}" ;;
  *) echo "usage: ./windows.sh [--test [NATIVE_BUILD_DIR]]" >&2; exit 2 ;;
esac
build_dir=build-win
source scripts/build-lock.sh
hold_build_lock "$build_dir" windows.sh
start=$SECONDS
scripts/install-deps.sh windows
scripts/win-deps.sh "$build_dir/deps"
deps_done=$SECONDS
# Without --test the unit tests stay as configured before (off in a new
# build directory) and only the two programs are built: they are the same
# either way, and listing the tests needs the wineserver started below.
tests=()
targets=(--target vexilune vexilune-capture)
if [ "$test" -eq 1 ]; then
  tests=(-DVEXILUNE_WIN_TESTS=ON)
  targets=()
  # Listing the tests runs them under wine already while building. One
  # wineserver for all of it, stopped by its pid at the end.
  source tests/windows/wine_env.sh
  trap stop_wineserver EXIT
  start_wineserver
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/platform/windows/toolchain.cmake" \
  -DVEXILUNE_WIN_DEPS="$root/$build_dir/deps/prefix" -DCMAKE_BUILD_TYPE=Release \
  "${tests[@]}" -DVEXILUNE_WERROR="${VEXILUNE_WERROR:-OFF}" > /dev/null
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
cmake --build "$build_dir" -j"$jobs" "${targets[@]}"
x86_64-w64-mingw32-strip "$build_dir/vexilune.exe" "$build_dir/vexilune-capture.exe"
built=$SECONDS
echo "windows.sh: $build_dir/vexilune.exe ($(du -h "$build_dir/vexilune.exe" | cut -f1))," \
  "$build_dir/vexilune-capture.exe ($(du -h "$build_dir/vexilune-capture.exe" | cut -f1));" \
  "dependencies $((deps_done - start)) s, build $((built - deps_done)) s"
[ "$test" -eq 1 ] || exit 0

tests/windows/programs_are_windows.sh "$build_dir/vexilune.exe" "$build_dir/vexilune-capture.exe"
(cd "$build_dir" && ctest --output-on-failure -j "$jobs" --timeout 120)
if [ ! -x "$native_dir/vexilune-capture" ]; then
  cmake -S . -B "$native_dir" -G Ninja -DVEXILUNE_SHOW_ONLY=OFF > /dev/null
  cmake --build "$native_dir" --target vexilune-capture
fi
tests/windows/capture_matches.sh "$native_dir/vexilune-capture" "$build_dir/vexilune-capture.exe" assets
# Both of the window's paths. Under wine here Direct3D runs on a software
# OpenGL, so the renderer path costs far more than on Windows with a GPU.
for present in surface renderer; do
  VEXILUNE_PRESENT=$present tests/windows/window.sh "$build_dir/vexilune.exe" assets
done
tests/windows/ctrl_c.sh "$build_dir/vexilune.exe" assets
tests/windows/key_flood.sh "$build_dir/vexilune.exe" assets
tests/windows/release_test.sh
stop_wineserver
echo "windows.sh: the Windows stage took $((SECONDS - start)) s"
