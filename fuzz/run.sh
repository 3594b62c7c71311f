#!/usr/bin/env bash
# Builds the fuzz targets (the CMake option VEXILUNE_FUZZ: clang, libFuzzer,
# ASan and UBSan) and runs each for a short time: ./fuzz/run.sh [seconds per
# target]. Extra configure options come from CMAKE_ARGS. Exits non-zero
# only when a target fails to build or a run finds something.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
# Absolute, because the targets that read files by name work in a directory of their own.
build_dir="$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")"

fail() { echo "fuzz: $*" >&2; exit 1; }

case "$seconds" in '' | *[!0-9]*) fail "seconds must be a whole number, got '$seconds'" ;; esac

# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEXILUNE_FUZZ=ON -DVEXILUNE_BENCH=OFF \
  ${CMAKE_ARGS:-} > "$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log" >&2; fail "configure failed"; }
cmake --build "$build_dir" --target fuzz_targets || fail "the fuzz targets failed to build"

status=0
for source in fuzz/*_fuzz.cpp; do
  name="$(basename "$source" .cpp)"
  binary="$build_dir/fuzz/$name"
  corpus="$build_dir/fuzz/corpus-$name"
  findings="$build_dir/fuzz/findings-$name"
  mkdir -p "$corpus" "$findings"
  # The picture drawer starts from the show's own pictures.
  if [[ "$name" == draw_picture_fuzz ]]; then cp -f assets/*.pcx "$corpus/"; fi
  echo "fuzz: running $name for ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" "$corpus" > "$build_dir/fuzz/$name.log" 2>&1; then
    tail -n 60 "$build_dir/fuzz/$name.log" >&2
    echo "fuzz: $name found a problem; inputs in $findings/" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build_dir/fuzz/$name.log" | tail -n 2
  fi
done
exit "$status"
