#!/bin/bash
# SIGTERM and SIGHUP (the terminal closed) end the program in order
# in every phase: the first-run setup (which the signal cancels, saving
# nothing), the title screen being written, the key wait and the show.
# Each ends with exit code 0 and "brak rules." as the last line. (SIGINT
# takes SDL's path as SIGTERM does, but a program started in the
# background by a script has it ignored from the start, so it is not sent.)
# usage: signals.sh <vexilune> <assets directory> TERM|HUP setup|title|keywait|show
set -u
exe=$1
assets=$2
signal=$3
phase=$4
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
[ "$phase" = setup ] && rm -f "$scratch/show/SOUND.CFG"
start_program

# Anything on the text screen: the setup's menu is drawn.
screen_drawn() {
  [ "$(convert "$scratch/shot.png" -colorspace gray -threshold 30% -format '%[fx:mean>0.001]' info:)" = 1 ]
}
case "$phase" in
  setup) wait_for_screen 20 "sound setup on the screen" screen_drawn ;;
  title) ;;
  keywait) wait_for_screen 20 "complete title screen" title_complete ;;
  show)
    press_space_at_title
    wait_for_screen 20 "show on the screen" show_started
    ;;
  *) echo "FAIL: unknown phase $phase"; exit 1 ;;
esac
kill -0 "$program_pid" 2>/dev/null || { echo "FAIL: the program ended before the signal"; exit 1; }
kill -"$signal" "$program_pid"
expect_end 0 "brak rules."
if [ "$phase" = setup ] && [ -e "$scratch/show/SOUND.CFG" ]; then
  echo "FAIL: a cancelled setup saved SOUND.CFG"
  exit 1
fi
