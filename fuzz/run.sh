#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/*_fuzz.cpp) with clang and libFuzzer, ASan and
# UBSan, and runs each for a short time: ./fuzz/run.sh [seconds per target].
# Exits non-zero only when a target fails to build or a run finds something.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
# Absolute, because the targets that read files by name work in a directory of their own.
build_dir="$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

fail() { echo "fuzz: $*" >&2; exit 1; }

command -v clang++ > /dev/null || fail "clang++ not found"
case "$seconds" in '' | *[!0-9]*) fail "seconds must be a whole number, got '$seconds'" ;; esac

# The libraries the targets link, built with clang and the fuzzer's coverage.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEXILUNE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" > "$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log" >&2; fail "configure failed"; }
cmake --build "$build_dir" --target music video text assets platform_core platform_player || fail "library build failed"

# The music library leans on video and the platform core, so it comes first.
libs=("$build_dir/music/libmusic.a" "$build_dir/text/libtext.a" "$build_dir/video/libvideo.a"
      "$build_dir/assets/libassets.a" "$build_dir/platform/player/libplatform_player.a"
      "$build_dir/platform/core/libplatform_core.a")
# shellcheck disable=SC2207
host_libs=($(pkg-config --libs libxmp)) || fail "pkg-config found no libxmp"

status=0
for source in fuzz/*_fuzz.cpp; do
  name="$(basename "$source" .cpp)"
  binary="$build_dir/fuzz/$name"
  mkdir -p "$build_dir/fuzz" "$build_dir/fuzz/corpus-$name" "$build_dir/fuzz/findings-$name"
  echo "fuzz: building $name"
  clang++ -std=c++20 -O1 -g -I. -fsanitize=fuzzer $sanitize "$source" "${libs[@]}" "${host_libs[@]}" \
    -o "$binary" || fail "$name failed to build"
  seeds=()
  if [[ "$name" == draw_picture_fuzz ]]; then
    for pcx in assets/*.pcx; do [[ -f "$pcx" ]] && seeds+=("$pcx"); done
  fi
  corpus="$build_dir/fuzz/corpus-$name"
  if ((${#seeds[@]} > 0)); then cp -f "${seeds[@]}" "$corpus/"; fi
  echo "fuzz: running $name for ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build_dir/fuzz/findings-$name/" "$corpus" > "$build_dir/fuzz/$name.log" 2>&1; then
    tail -n 60 "$build_dir/fuzz/$name.log" >&2
    echo "fuzz: $name found a problem; inputs in $build_dir/fuzz/findings-$name/" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build_dir/fuzz/$name.log" | tail -n 2
  fi
done
exit "$status"
