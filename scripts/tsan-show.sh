#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer in build-tsan and runs the whole show
# headless, the tick ring's test, where one thread publishes ticks while
# another reads them, the SDL music host's test, where SDL's audio thread
# renders while the main thread reads the play status and a module ends on
# the audio thread, the show with an SDL audio device that goes away while
# it plays, and the window, where the program's thread and SDL's main thread
# hand keys and pictures over (under Xvfb, and on SDL's offscreen driver
# through floods of window events). Extra configure options come from
# CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${TSAN_BUILD_DIR:-build-tsan}"
tests=(show_test music_ticks_test music_sdl_audio_test fault_test)
declare -A filters=([fault_test]='*AudioDeviceLost*')

# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXILUNE_TSAN=ON \
  -DVEXILUNE_BENCH=OFF ${CMAKE_ARGS:-} > /dev/null
cmake --build "$build_dir" --target "${tests[@]}"

# Any report fails the run; the SDL dummy driver stands in for a sound card.
# It takes audio at only about 0.86x real time, which nothing here times.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
export SDL_AUDIODRIVER=dummy
status=0
for test in "${tests[@]}"; do
  echo "tsan: $test"
  if ! "$build_dir/tests/$test" --gtest_brief=1 --gtest_filter="${filters[$test]:-*}"; then
    echo "tsan: $test failed or ThreadSanitizer reported a race" >&2
    status=1
  fi
done

# The window on the renderer's path, where the main thread presents what the
# program's thread scans out, on a private Xvfb (llvmpipe's OpenGL; the
# races Mesa's own threads show the tool are suppressed).
cmake --build "$build_dir" --target sdl_picture_live_test sdl_pc_live_test
echo "tsan: sdl_picture_live_test on the renderer's path"
live_status=0
VEXILUNE_PRESENT=renderer TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$PWD/tests/live/tsan_mesa.supp" \
  tests/live/backend.sh "$PWD/$build_dir/tests/sdl_picture_live_test" --gtest_brief=1 \
  --gtest_filter='SdlPictureLive.*' || live_status=$?
if [ "$live_status" -eq 77 ]; then
  echo "tsan: no Xvfb here, the window's run is left out"
elif [ "$live_status" -ne 0 ]; then
  echo "tsan: sdl_picture_live_test failed or ThreadSanitizer reported a race" >&2
  status=1
fi

# The keys from the main thread to the program's, on the surface path.
echo "tsan: sdl_pc_live_test"
live_status=0
tests/live/backend.sh "$PWD/$build_dir/tests/sdl_pc_live_test" --gtest_brief=1 || live_status=$?
if [ "$live_status" -ne 0 ] && [ "$live_status" -ne 77 ]; then
  echo "tsan: sdl_pc_live_test failed or ThreadSanitizer reported a race" >&2
  status=1
fi

# The renderer's path on SDL's offscreen driver (EGL on llvmpipe): the picture at
# several sizes, and the show through floods of window events.
echo "tsan: sdl_picture_live_test on SDL's offscreen driver"
if ! TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$PWD/tests/live/tsan_mesa.supp" \
  "$build_dir/tests/sdl_picture_live_test" --gtest_brief=1 --gtest_filter='SdlPictureOffscreen.*'; then
  echo "tsan: the offscreen window failed or ThreadSanitizer reported a race" >&2
  status=1
fi
exit "$status"
