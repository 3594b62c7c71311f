#!/bin/bash
# The show in a real X window. "esc": Space starts it, after a few seconds the
# stars and the group logo are on the screen, and Esc ends it with exit code 0
# and "brak rules.". "no-module": without vexilune.mod, Space ends the program
# with "Sound Error: File does not exist" and exit code 1. "no-device": a card
# chosen in SOUND.CFG whose output cannot open (ALSA asked for a card that
# is not there) ends with "Sound Error: Sound Device hardware failure" and
# nothing of ALSA's own on the terminal.
# usage: show.sh <vexilune> <assets directory> esc|no-module|no-device
set -u
exe=$1
assets=$2
mode=$3
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
[ "$mode" = no-module ] && rm -f "$scratch/show/vexilune.mod"
if [ "$mode" = no-device ]; then
  # Sound Blaster 1.5, the rest the device's own, 44100 Hz.
  printf '\x03\x00\x02\x00\xff\xff\xff\xff\xff\xff\x44\xac\x00\x00' >"$scratch/show/SOUND.CFG"
  export SDL_AUDIODRIVER=alsa AUDIODEV=hw:99
fi
start_program
sleep 1
xdotool mousemove --window "$window" 10 10 key space

if [ "$mode" = no-module ]; then
  expect_end 1 "Sound Error: File does not exist"
  exit 0
fi
if [ "$mode" = no-device ]; then
  expect_end 1 "Sound Error: Sound Device hardware failure"
  exit 0
fi

# Position 0 shows the group logo for its first 48 rows (5.8 s); the white
# opening flash has faded after a second. The 960×720 window holds the
# 320×200 picture at 3 × 3.6: the logo's box (84..231, 90..109) is
# 252..695 × 324..395 in the window.
sleep 2.5
import -window "$window" "$scratch/shot.png" || { echo "FAIL: no screenshot"; exit 1; }
logo=$(convert "$scratch/shot.png" -crop 444x72+252+324 +repage -colorspace gray -threshold 30% \
  -format '%[fx:mean]' info:)
stars=$(convert "$scratch/shot.png" -fill black -draw 'rectangle 240,310,710,410' -colorspace gray \
  -threshold 8% -format '%[fx:round(mean*w*h)]' info:)
echo "logo box lit: $logo, star pixels elsewhere: $stars"
awk -v v="$logo" 'BEGIN { exit !(v > 0.15) }' || { echo "FAIL: no logo in its box"; cp "$scratch/shot.png" /tmp/vexilune-show-fail.png; exit 1; }
[ "$stars" -gt 200 ] || { echo "FAIL: no stars"; cp "$scratch/shot.png" /tmp/vexilune-show-fail.png; exit 1; }

# The show polls the keyboard port once a frame: hold Esc as a person does.
xdotool keydown Escape
sleep 0.1
xdotool keyup Escape
expect_end 0 "brak rules."
