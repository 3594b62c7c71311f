#!/bin/bash
# A flood of keys in the middle of the show does not hold back what ends it:
# 2,500 keys typed as fast as xdotool can, then Esc (or SIGTERM), and the
# program has ended within half a second of it, with exit code 0 and the
# goodbye line. The keyboard keeps only the newest keys of a flood, as the
# PC's keyboard dropped what it had no room for.
# usage: key_flood.sh <vexilune> <assets directory> escape|sigterm
set -u
exe=$1
assets=$2
ending=${3:-escape}
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
start_program
# Space goes into the keyboard buffer even while the title is still being
# written; the title's key wait then takes it.
xdotool key --window "$window" space

# The show is on once the window holds a colour the text screen has not
# (its text is light grey on black).
show_is_on() {
  import -window "$window" "$scratch/shot.png" 2>/dev/null || return 1
  local lit
  lit=$(convert "$scratch/shot.png" -fill black -opaque '#AAAAAA' -colorspace gray -threshold 4% \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null) || return 1
  [ "${lit:-0}" -gt 100 ]
}
on=0
for _ in $(seq 100); do
  if show_is_on; then on=1; break; fi
  sleep 0.1
done
[ "$on" = 1 ] || { echo "FAIL: the show did not start"; cat "$scratch/stderr"; exit 1; }

flood_start=$(date +%s%N)
xdotool key --delay 1 --repeat 1250 a b
flood_ns=$(( $(date +%s%N) - flood_start ))
kill -0 "$program_pid" 2>/dev/null || { echo "FAIL: the program ended during the flood"; exit 1; }
case "$ending" in
  escape) xdotool key Escape ;;
  sigterm) kill -TERM "$program_pid" ;;
  *) echo "FAIL: unknown ending $ending"; exit 1 ;;
esac
sent=$(date +%s%N)
ended=0
for _ in $(seq 500); do
  kill -0 "$program_pid" 2>/dev/null || { ended=1; break; }
  sleep 0.01
done
late_ms=$(( ($(date +%s%N) - sent) / 1000000 ))
[ "$ended" = 1 ] || { echo "FAIL: the program still ran 5 s after the $ending that followed the flood"; exit 1; }
echo "flood of 2500 keys took $(( flood_ns / 1000000 )) ms; the program ended ${late_ms} ms after the $ending"
[ "$late_ms" -le 500 ] || { echo "FAIL: ended ${late_ms} ms after the $ending (at most 500 ms)"; exit 1; }
expect_end 0 "brak rules."
