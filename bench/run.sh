#!/usr/bin/env bash
# Builds Release in build-release/ and runs every benchmark, printing its
# figures: each comparison runs several times, the two sides in turn, and
# is given as the median with its spread (smallest to largest).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build-release}"
runs="${RUNS:-7}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXILUNE_BENCH=ON > /dev/null
cmake --build "$build_dir" --target compose_bench show_bench vexilune-capture render_wav
echo "== machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== compose_bench (median and coefficient of variation of 5 repetitions)"
"$build_dir/bench/compose_bench" --benchmark_min_time=0.2 --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '_(median|cv) '
echo "== show_bench"
"$build_dir/bench/show_bench"

# Whole processes: the capture without video against the bare module
# render, in turn; wall time from the clock, peak memory from time(1).
echo "== vexilune-capture --no-video against render_wav, $runs pairs in turn"
work=$(mktemp -d /tmp/vexilune-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp assets/vexilune.mod assets/vexilune.fnt "$work/"
printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' > "$work/SOUND.CFG"
capture=$(readlink -f "$build_dir/vexilune-capture")
render=$(readlink -f "$build_dir/tools/render_wav/render_wav")
# Prints "seconds peak_kB" for one run of the command.
timed() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -o "$work/rss" -f '%M' "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  echo "$(( end - start )) $(cat "$work/rss")" | awk '{ printf "%.4f %d\n", $1 / 1e9, $2 }'
}
(
  cd "$work"
  for _ in $(seq "$runs"); do
    read -r c_s c_kb < <(timed "$capture" --seed 1234 --no-video --log frames.csv --wav show.wav)
    read -r r_s r_kb < <(timed "$render" vexilune.mod bare.wav)
    echo "$c_s $c_kb $r_s $r_kb"
  done
) | awk '
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((n + 1) / 2)]
  }
  { n++; cs[n] = $1; cm[n] = $2 / 1024; rs[n] = $3; rm[n] = $4 / 1024; q[n] = $1 / $3
    if (n == 1 || q[n] < qmin) qmin = q[n]; if (n == 1 || q[n] > qmax) qmax = q[n] }
  END {
    printf "capture --no-video: %.3f s wall, peak %.1f MB (medians)\n", median(cs, n), median(cm, n)
    printf "render_wav:         %.3f s wall, peak %.1f MB (medians)\n", median(rs, n), median(rm, n)
    printf "ratio capture / render_wav: %.2f, median of %d pairs (spread %.2f to %.2f)\n", median(q, n), n, qmin, qmax
  }'
