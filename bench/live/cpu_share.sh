#!/bin/bash
# CPU share of the whole vexilune process over a stretch of the show in
# graphics mode (after Space), in a 960×720 window on a private Xvfb, and its
# peak resident memory up to the end of that stretch.
# usage: cpu_share.sh <vexilune> <assets directory> [seconds]
set -u
exe=$1
assets=$2
seconds=${3:-10}
. "$(dirname "$0")/../../tests/live/common.sh"
make_scratch
start_x_server
cd "$scratch/show"
"$exe" >"$scratch/stdout" 2>"$scratch/stderr" &
program_pid=$!
window=$(timeout 10 xdotool search --sync --name '^vexilune$' | head -n1)
[ -n "$window" ] || { echo "no window"; cat "$scratch/stderr"; exit 1; }
sleep 1
xdotool key space
sleep 2
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
start_ticks=$(ticks "$program_pid")
start_x_ticks=$(ticks "$xvfb_pid")
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(ticks "$program_pid")
end_x_ticks=$(ticks "$xvfb_pid")
end_ns=$(date +%s%N)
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
awk -v t=$(( end_ticks - start_ticks )) -v x=$(( end_x_ticks - start_x_ticks )) -v hz="$hz" \
  -v ns=$(( end_ns - start_ns )) 'BEGIN {
  cpu = t / hz; wall = ns / 1e9
  printf "vexilune CPU %.2f s over %.2f s wall: %.1f %% of one core\n", cpu, wall, 100 * cpu / wall
  printf "(the X server meanwhile: %.1f %% of one core)\n", 100 * x / hz / wall }'
echo "vexilune peak resident memory so far: $(awk -v kb="$peak_kb" 'BEGIN { printf "%.1f MB", kb / 1024 }')"
echo "exit code $program_status, last line: $(tail -n1 "$scratch/stdout")"
