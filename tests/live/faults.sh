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

press_space_at_title
wait_for_screen 20 "show on the screen" show_started
echo "show running: $(convert "$scratch/shot.png" -format '%k' info:) colours in the window"

case "$ending" in
  close) "$close_window" "$window" || { echo "FAIL: could not send the close request"; exit 1; } ;;
  sigterm) kill -TERM "$program_pid" ;;
  *) echo "FAIL: unknown ending $ending"; exit 1 ;;
esac
expect_end 0 "brak rules."
