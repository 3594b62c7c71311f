#!/usr/bin/env bash
# Builds Release in build-release/ and runs every benchmark, printing its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build-release}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXILUNE_BENCH=ON > /dev/null
cmake --build "$build_dir" --target compose_bench show_bench
echo "== machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "== compose_bench"
"$build_dir/bench/compose_bench" --benchmark_min_time=0.2
echo "== show_bench"
"$build_dir/bench/show_bench"
