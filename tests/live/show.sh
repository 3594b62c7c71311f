#!/bin/bash
# The show in a real X window. "esc": Space starts it, the stars and the
# group logo come on the screen, and Esc ends it with exit code 0 and "brak
# rules.". "no-module": without vexilune.mod, Space ends the program with
# "Sound Error: File does not exist" and exit code 1. "no-device": a card
# chosen in SOUND.CFG whose output cannot open (ALSA asked for a card that is
# not there) ends with "Sound Error: Sound Device hardware failure", SDL's
# reason as the one line on standard error, and nothing of ALSA's own.
# "no-driver": the same with an SDL audio driver that does not exist.
# usage: show.sh <vexilune> <assets directory> esc|no-module|no-device|no-driver
set -u
exe=$1
assets=$2
mode=$3
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
[ "$mode" = no-module ] && rm -f "$scratch/show/vexilune.mod"
case "$mode" in
  no-device | no-driver)
    # Sound Blaster 1.5, the rest the device's own, 44100 Hz.
    printf '\x03\x00\x02\x00\xff\xff\xff\xff\xff\xff\x44\xac\x00\x00' >"$scratch/show/SOUND.CFG"
    if [ "$mode" = no-device ]; then
      export SDL_AUDIODRIVER=alsa AUDIODEV=hw:99
    else
      export SDL_AUDIODRIVER=no-such-driver
    fi
    ;;
esac
start_program
press_space_at_title

if [ "$mode" = no-module ]; then
  expect_end 1 "Sound Error: File does not exist"
  exit 0
fi
if [ "$mode" = no-device ] || [ "$mode" = no-driver ]; then
  expect_end 1 "Sound Error: Sound Device hardware failure" '^vexilune: audio: .+'
  exit 0
fi

wait_for_screen 20 "group logo over the stars" logo_and_stars
echo "logo box lit: $logo, star pixels elsewhere: $stars"

# The show polls the keyboard port once a frame: Esc is held, as a person
# holds it, until the program has ended.
xdotool keydown Escape
expect_end 0 "brak rules."
