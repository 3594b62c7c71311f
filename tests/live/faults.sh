#!/bin/bash
# The show in a real X window, ended from outside while it plays: the window
# closed as a window manager closes it, or SIGTERM. Either is the orderly
# end: exit code 0 and "brak rules." as the last line on standard output.
# usage: faults.sh <vexilune> <assets directory> <close_window> close|sigterm
set -u
exe=$1
assets=$2
close_window=$3
ending=$4
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
start_program

# The text screen shows at most its 16 colours; the show's stars, logo and
# fades show many more. Space is pressed once the title screen is complete.
colours() {
  import -window "$window" "$scratch/shot.png" 2>/dev/null || { echo 0; return; }
  convert "$scratch/shot.png" -format '%k' info: 2>/dev/null || echo 0
}
sleep 1
xdotool mousemove --window "$window" 10 10 key space
show_colours=0
for _ in $(seq 40); do
  show_colours=$(colours)
  [ "$show_colours" -gt 16 ] && break
  sleep 0.1
done
[ "$show_colours" -gt 16 ] || { echo "FAIL: the show did not start ($show_colours colours in the window)"; exit 1; }
sleep 2
kill -0 "$program_pid" 2>/dev/null || { echo "FAIL: the program ended before the fault"; cat "$scratch/stderr"; exit 1; }
echo "show running: $(colours) colours in the window"

case "$ending" in
  close) "$close_window" "$window" || { echo "FAIL: could not send the close request"; exit 1; } ;;
  sigterm) kill -TERM "$program_pid" ;;
  *) echo "FAIL: unknown ending $ending"; exit 1 ;;
esac
expect_end 0 "brak rules."
