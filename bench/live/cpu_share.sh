#!/bin/bash
# CPU share of the whole vexilune process over a stretch of the show in
# graphics mode (after Space), in a 960×720 window on a private Xvfb, and its
# peak resident memory up to the end of that stretch; then, in turn on the
# same server, the floor: a bare SDL program that puts its whole 960×720
# window surface, never filled, at every retrace (bare_put), over as long a
# stretch; then the floor of the window's two threads: the same program
# with a thread of its own that sleeps to each retrace and wakes the main
# thread, which puts (bare_put --two-threads). With several rounds the
# three alternate and the medians follow.
# usage: cpu_share.sh <vexilune> <assets directory> [seconds] [rounds]
#   BARE_PUT: the bare program (default: bench/live/bare_put of the vexilune build)
set -u
exe=$1
assets=$2
seconds=${3:-10}
rounds=${4:-1}
bare=${BARE_PUT:-$(dirname "$exe")/bench/live/bare_put}
. "$(dirname "$0")/../../tests/live/common.sh"
make_scratch
start_x_server
# CPU time in nanoseconds: the sum over the process's threads of the time
# the scheduler ran them (schedstat), where /proc/PID/stat counts whole
# clock ticks, a hundredth of a second, too coarse for a share of 1 %. No
# thread starts or ends in the stretch measured ("No Sound": no audio
# thread); where schedstat is missing, the ticks are taken.
cpu_ns() {
  local task total=0 run
  if [ -r "/proc/$1/schedstat" ]; then
    for task in /proc/"$1"/task/*/schedstat; do
      read -r run _ <"$task" 2>/dev/null || continue
      total=$(( total + run ))
    done
    echo "$total"
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%d\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}
load() { cut -d' ' -f1 /proc/loadavg; }
# Sets cpu_pct and x_pct: the CPU share of $program_pid and of the X server
# over the next $seconds (and cpu_exact, unrounded, for the medians).
measure() {
  local start_cpu start_x_cpu start_ns end_cpu end_x_cpu end_ns
  start_cpu=$(cpu_ns "$program_pid")
  start_x_cpu=$(cpu_ns "$xvfb_pid")
  start_ns=$(date +%s%N)
  sleep "$seconds"
  end_cpu=$(cpu_ns "$program_pid")
  end_x_cpu=$(cpu_ns "$xvfb_pid")
  end_ns=$(date +%s%N)
  read -r cpu_s wall_s cpu_pct x_pct cpu_exact < <(awk -v t=$(( end_cpu - start_cpu )) \
    -v x=$(( end_x_cpu - start_x_cpu )) -v ns=$(( end_ns - start_ns )) 'BEGIN {
    share = 100 * t / ns
    printf "%.3f %.2f %.2f %.1f %.4f\n", t / 1e9, ns / 1e9, share, 100 * x / ns, share }')
}
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f\n", v[int((NR + 1) / 2)] }'; }

# Measures bare_put with the arguments after the label, and prints its line.
measure_bare() {
  local label=$1
  shift
  "$bare" "$@" >"$scratch/bare.out" 2>&1 &
  program_pid=$!
  timeout 10 xdotool search --sync --name '^bare put$' >/dev/null || { echo "no bare window"; cat "$scratch/bare.out"; exit 1; }
  sleep 1
  load_before=$(load)
  measure
  kill -TERM "$program_pid"
  wait_for_exit 10
  echo "$label: $cpu_pct % of one core (CPU $cpu_s s over $wall_s s wall)"
  echo "(the X server meanwhile: $x_pct % of one core; load average $load_before to $(load))"
}

show_runs=() bare_runs=() two_thread_runs=()
for round in $(seq "$rounds"); do
  [ "$rounds" -gt 1 ] && echo "== round $round of $rounds, load average $(load)"
  cd "$scratch/show"
  "$exe" >"$scratch/stdout" 2>"$scratch/stderr" &
  program_pid=$!
  window=$(timeout 10 xdotool search --sync --name '^vexilune$' | head -n1)
  [ -n "$window" ] || { echo "no window"; cat "$scratch/stderr"; exit 1; }
  sleep 1
  xdotool key space
  sleep 2
  load_before=$(load)
  measure
  peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$program_pid/status")
  if import -window "$window" "$scratch/show.png" 2>/dev/null; then
    cp "$scratch/show.png" /tmp/vexilune-cpu-share.png
    echo "window during the measurement: $(convert "$scratch/show.png" -format '%wx%h, %k colours' info:)" \
      "(kept as /tmp/vexilune-cpu-share.png)"
  fi
  # Held as a person holds it: the show polls the data port once a frame, so a
  # press and release inside one frame would go unseen.
  xdotool keydown Escape
  sleep 0.1
  xdotool keyup Escape
  wait_for_exit 10
  echo "vexilune CPU $cpu_s s over $wall_s s wall: $cpu_pct % of one core"
  echo "(the X server meanwhile: $x_pct % of one core; load average $load_before to $(load))"
  echo "vexilune peak resident memory so far: $(awk -v kb="$peak_kb" 'BEGIN { printf "%.1f MB", kb / 1024 }')"
  echo "exit code $program_status, last line: $(tail -n1 "$scratch/stdout")"
  show_runs+=("$cpu_exact")

  if [ ! -x "$bare" ]; then
    echo "bare put program: not built ($bare)"
    continue
  fi
  measure_bare "bare put program"
  bare_runs+=("$cpu_exact")
  measure_bare "two-thread bare program" --two-threads
  two_thread_runs+=("$cpu_exact")
done
if [ "$rounds" -gt 1 ]; then
  show_median=$(printf '%s\n' "${show_runs[@]}" | median)
  echo "vexilune CPU median of $rounds: $show_median % of one core (runs: ${show_runs[*]})"
  if [ "${#bare_runs[@]}" -gt 0 ]; then
    bare_median=$(printf '%s\n' "${bare_runs[@]}" | median)
    echo "bare put program median of $rounds: $bare_median % of one core (runs: ${bare_runs[*]})"
    awk -v s="$show_median" -v b="$bare_median" 'BEGIN { if (b > 0) printf "vexilune / bare put program: %.2f (medians)\n", s / b }'
    two_median=$(printf '%s\n' "${two_thread_runs[@]}" | median)
    echo "two-thread bare program median of $rounds: $two_median % of one core (runs: ${two_thread_runs[*]})"
    awk -v s="$show_median" -v b="$two_median" 'BEGIN { if (b > 0) printf "vexilune / two-thread bare program: %.2f (medians)\n", s / b }'
    awk -v t="$two_median" -v b="$bare_median" 'BEGIN { if (b > 0) printf "two-thread / bare put program: %.2f (medians)\n", t / b }'
  fi
fi
