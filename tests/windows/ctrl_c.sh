#!/bin/bash
# Ctrl+C in the console ends the Windows program as Esc does: wine hands a
# SIGINT to the program as the console's CTRL_C_EVENT. Started on the title
# screen, the program ends with exit code 0 and "brak rules." last.
#   ctrl_c.sh VEXILUNE_EXE ASSETS_DIR
set -u
exe=$(realpath "$1")
assets=$(realpath "$2")
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../live/common.sh"
. "$here/wine_env.sh"
make_scratch
start_wineserver_unless_shared
cd "$scratch/show" || exit 1
# With job control the program does not start with SIGINT ignored, as a
# background job of a script otherwise would.
set -m
"$wine_program" "$exe" >"$scratch/stdout" 2>"$scratch/stderr" &
program_pid=$!
set +m
wait_for_window 30
[ -n "$window" ] || { echo "FAIL: no window named vexilune"; cat "$scratch/stderr"; exit 1; }
# The title screen: lit text.
for _ in $(seq 200); do
  import -window "$window" "$scratch/title.png" 2>/dev/null &&
    awk -v b="$(convert "$scratch/title.png" -colorspace gray -format '%[fx:mean]' info:)" 'BEGIN { exit !(b > 0.01) }' &&
    break
  sleep 0.1
done
kill -INT "$program_pid"
wait_for_exit 15
last_line=$(tail -n1 "$scratch/stdout" | tr -d '\r')
[ "$program_status" = 0 ] && [ "$last_line" = "brak rules." ] ||
  { echo "FAIL: exit code $program_status, last line '$last_line' (expected 0, 'brak rules.')"; exit 1; }
echo "PASS: Ctrl+C: exit code 0, 'brak rules.'"
