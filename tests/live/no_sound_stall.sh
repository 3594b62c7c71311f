#!/bin/bash
# With "No Sound" the show keeps time as a sound card does: stopped for 20 s
# (SIGSTOP, then SIGCONT) while the group logo of the song's first position
# is on the screen, it resumes where it stopped, the same logo in its box,
# rather than 20 s on in the song, where position 2 puts the title logo in
# that box (a position lasts 7.7 s), and Esc then ends it as usual.
# usage: no_sound_stall.sh <vexilune> <assets directory>
set -u
exe=$1
assets=$2
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
start_program
xdotool key --window "$window" space

# The 960×720 window holds the 320×200 picture at 3 × 3.6: the logo's box
# (84..231, 90..109) is 252..695 × 324..395 in the window.
box() { convert "$1" -crop 444x72+252+324 +repage -colorspace gray -threshold 30% "$2"; }
logo_lit() {
  import -window "$window" "$scratch/shot.png" 2>/dev/null || return 1
  local lit
  lit=$(convert "$scratch/shot.png" -crop 444x72+252+324 +repage -colorspace gray -threshold 30% \
    -format '%[fx:mean]' info: 2>/dev/null) || return 1
  awk -v v="$lit" 'BEGIN { exit !(v > 0.15) }'
}
# The logo on a dark screen: the white opening flash has faded.
logo_on_black() {
  logo_lit || return 1
  local dark
  dark=$(convert "$scratch/shot.png" -colorspace gray -format '%[fx:mean]' info: 2>/dev/null) || return 1
  awk -v v="$dark" 'BEGIN { exit !(v < 0.1) }'
}
wait_for_logo() {
  for _ in $(seq "$1"); do
    logo_on_black && return 0
    sleep 0.05
  done
  return 1
}
wait_for_logo 200 || { echo "FAIL: no logo within 10 s of Space"; cat "$scratch/stderr"; exit 1; }
kill -STOP "$program_pid"
import -window "$window" "$scratch/stopped.png"
sleep 20  # the stall itself
kill -CONT "$program_pid"
# The X server keeps showing the last picture while the program is stopped:
# wait until the program paints again (the stars move), then look.
painting=0
for _ in $(seq 100); do
  import -window "$window" "$scratch/shot.png" 2>/dev/null || continue
  if ! compare -metric AE "$scratch/stopped.png" "$scratch/shot.png" null: 2>/dev/null; then painting=1; break; fi
  sleep 0.05
done
[ "$painting" = 1 ] || { echo "FAIL: the program did not paint again after SIGCONT"; exit 1; }
# For a second of frames from there, the box's lit pixels stay as they were
# before the stall (the frame that was composed before it comes first).
box "$scratch/stopped.png" "$scratch/before_box.png"
most=0
end=$(( $(date +%s%N) + 1000000000 ))
while [ "$(date +%s%N)" -lt "$end" ]; do
  import -window "$window" "$scratch/shot.png" 2>/dev/null || continue
  box "$scratch/shot.png" "$scratch/after_box.png"
  changed=$(compare -metric AE "$scratch/before_box.png" "$scratch/after_box.png" null: 2>&1)
  [ "${changed%%.*}" -gt "$most" ] && most=${changed%%.*} && cp "$scratch/shot.png" "$scratch/most.png"
done
share=$(awk -v c="$most" 'BEGIN { printf "%.3f", c / (444 * 72) }')
echo "after a 20 s stall, at most ${share} of the logo's box changed in the next second"
awk -v s="$share" 'BEGIN { exit !(s < 0.1) }' || {
  echo "FAIL: the show moved on in the song during the stall"; cp "$scratch/most.png" /tmp/vexilune-stall-fail.png; exit 1; }
# The show looks at the keyboard port once a frame; the key queue holds a
# tap's press for a frame of its own.
xdotool key Escape
expect_end 0 "brak rules."
