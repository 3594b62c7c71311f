#!/bin/bash
# The Windows program under wine in a private X server, used as a person
# would: the first start shows the sound setup, "No Sound" is chosen (and
# saved in SOUND.CFG), the title screen waits for a key, Space starts the
# show, a graphics frame with the stars and the group logo is read back from
# a screenshot, and Esc ends it with exit code 0 and "brak rules.". Also
# prints the share of a core the program and the X server took during the
# show, and resizes the window to three sizes and to full screen and back,
# the picture fitted to each. Every wait polls with a bound.
#   window.sh VEXILUNE_EXE ASSETS_DIR
set -u
exe=$(realpath "$1")
assets=$(realpath "$2")
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../live/common.sh"
. "$here/wine_env.sh"
make_scratch
rm -f "$scratch/show/SOUND.CFG"
start_wineserver_unless_shared
x_server_pid=$VEXILUNE_WINE_XVFB_PID
for tool in xdotool import convert compare identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

shot() { import -window "$window" "$scratch/$1.png" 2>/dev/null; }
# The mean brightness (0..1) of a screenshot.
brightness() { convert "$scratch/$1.png" -colorspace gray -format '%[fx:mean]' info:; }
# How many pixels two screenshots differ in.
difference() { compare -metric AE "$scratch/$1.png" "$scratch/$2.png" null: 2>&1 | cut -d' ' -f1; }
# Polls `$2` (a shell condition) every 0.1 s for up to $1 seconds.
poll() {
  local limit=$(( $1 * 10 ))
  for _ in $(seq "$limit"); do
    eval "$2" && return 0
    sleep 0.1
  done
  return 1
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
fail() { echo "FAIL: $1"; cp "$scratch"/*.png /tmp/ 2>/dev/null; cat "$scratch/stdout" "$scratch/stderr"; exit 1; }

cd "$scratch/show" || exit 1
"$wine_program" "$exe" >"$scratch/stdout" 2>"$scratch/stderr" &
program_pid=$!
wait_for_window 30
[ -n "$window" ] || fail "no window named vexilune"

# The setup: a lit text screen that stops changing.
lit() { awk -v b="$(brightness "$1")" 'BEGIN { exit !(b > 0.02) }'; }
poll 20 'shot setup && lit setup' ||
  fail "the sound setup never showed"
echo "setup shown (brightness $(brightness setup))"
# "No Sound" is the list's last entry.
xdotool mousemove --window "$window" 10 10 2>/dev/null
for _ in $(seq 11); do xdotool key --window "$window" --delay 80 Down 2>/dev/null; done
xdotool key --window "$window" --delay 80 Return 2>/dev/null
poll 10 '[ -s SOUND.CFG ]' || fail "choosing No Sound saved no SOUND.CFG"
device=$(od -An -tu2 -N2 SOUND.CFG | tr -d ' ')
[ "$device" = 4 ] || fail "SOUND.CFG names device $device, not No Sound (4)"
echo "No Sound chosen and saved"

# The title: a screen unlike the setup's that then holds still (but for the
# blinking cursor).
poll 20 'shot title && [ "$(difference setup title)" -gt 2000 ] && sleep 0.3 && shot title2 && [ "$(difference title title2)" -lt 600 ]' ||
  fail "the title screen never settled"
echo "title shown"

xdotool key --window "$window" space 2>/dev/null
show_start=$(date +%s.%N)
program_ticks=$(cpu_ticks "$program_pid")
x_ticks=$(cpu_ticks "$x_server_pid")
# Position 0 shows the group logo for its first 48 rows (5.8 s), over the
# stars. The 960×720 window holds the 320×200 picture at 3 × 3.6: the
# logo's box (84..231, 90..109) is 252..695 × 324..395 in the window.
lit_frame() {
  shot show || return 1
  logo=$(convert "$scratch/show.png" -crop 444x72+252+324 +repage -colorspace gray -threshold 30% -format '%[fx:mean]' info:)
  stars=$(convert "$scratch/show.png" -fill black -draw 'rectangle 240,310,710,410' -colorspace gray \
    -threshold 8% -format '%[fx:round(mean*w*h)]' info:)
  # The opening white flash lights everything: the frame wanted is dark
  # but for the logo and the stars.
  rest=$(convert "$scratch/show.png" -fill black -draw 'rectangle 240,310,710,410' -colorspace gray -format '%[fx:mean]' info:)
  awk -v l="$logo" -v s="$stars" -v r="$rest" 'BEGIN { exit !(l > 0.15 && s > 200 && r < 0.1) }'
}
poll 15 lit_frame || fail "no frame with the logo and the stars (logo box lit ${logo:-?}, star pixels ${stars:-?})"
echo "graphics frame: logo box lit $logo, star pixels elsewhere $stars (mean brightness there $rest)"; cp "$scratch/show.png" "${VEXILUNE_WINDOW_SHOT:-/dev/null}"
# The CPU share is taken over the stretch from Space to that frame.
show_end=$(date +%s.%N)
program_ticks=$(( $(cpu_ticks "$program_pid") - program_ticks ))
x_ticks=$(( $(cpu_ticks "$x_server_pid") - x_ticks ))
hz=$(getconf CLK_TCK)
awk -v p="$program_ticks" -v x="$x_ticks" -v hz="$hz" -v a="$show_start" -v b="$show_end" \
  'BEGIN { t = b - a; printf "CPU during %.1f s of show ('"${VEXILUNE_PRESENT:-chosen}"' path): the program under wine %.0f %%, the X server %.0f %% of a core\n", t, 100 * p / hz / t, 100 * x / hz / t }'

# Resized, the window shows the picture fitted to each size: the largest
# 4:3 rectangle, centred, lit (the stars) inside and black bars outside;
# then full screen on and off, back at the size before.
fitted() {
  local w=$1 h=$2 fw fh fx fy
  shot fit || return 1
  shot_size=$(identify -format '%wx%h' "$scratch/fit.png")
  [ "$shot_size" = "${w}x${h}" ] || return 1
  if [ $((w * 3)) -ge $((h * 4)) ]; then fh=$h; fw=$(((h * 4 + 1) / 3)); [ "$fw" -gt "$w" ] && fw=$w
  else fw=$w; fh=$(((w * 3 + 2) / 4)); [ "$fh" -gt "$h" ] && fh=$h; fi
  fx=$(((w - fw) / 2)); fy=$(((h - fh) / 2))
  inside=$(convert "$scratch/fit.png" -crop "${fw}x${fh}+${fx}+${fy}" +repage -colorspace gray -threshold 8% \
    -format '%[fx:round(mean*w*h)]' info:)
  outside=$(convert "$scratch/fit.png" -fill black -draw "rectangle $fx,$fy,$((fx + fw - 1)),$((fy + fh - 1))" \
    -colorspace gray -format '%[fx:maxima]' info:)
  awk -v i="$inside" -v o="$outside" 'BEGIN { exit !(i > 50 && o == 0) }'
}
for size in 800x400 500x700 1024x768; do
  w=${size%x*} h=${size#*x}
  xdotool windowsize --sync "$window" "$w" "$h" 2>/dev/null
  poll 10 "fitted $w $h" || fail "the picture does not fit a ${size} window (the window ${shot_size:-?}, lit inside ${inside:-?}, brightest outside ${outside:-?})"
  echo "fitted to $size: $inside lit pixels inside, nothing outside"
done
xdotool key --window "$window" alt+Return 2>/dev/null
poll 10 '[ "$(xdotool getwindowgeometry "$window" | awk "/Geometry/ { print \$2 }")" = 1280x1024 ]' ||
  fail "alt+Return did not make the window full screen"
poll 10 "fitted 1280 1024" || fail "the picture does not fit the full screen (lit inside ${inside:-?}, brightest outside ${outside:-?})"
echo "full screen: fitted to 1280x1024"
xdotool key --window "$window" alt+Return 2>/dev/null
poll 10 "fitted 1024 768" || fail "leaving full screen did not bring the 1024x768 window back with the picture fitted"
echo "full screen left: fitted to 1024x768 again"

# The show polls the keyboard port once a frame: hold Esc as a person does.
xdotool keydown --window "$window" Escape 2>/dev/null
sleep 0.1
xdotool keyup --window "$window" Escape 2>/dev/null
wait_for_exit 15
last_line=$(tail -n1 "$scratch/stdout" | tr -d '\r')
[ "$program_status" = 0 ] && [ "$last_line" = "brak rules." ] ||
  fail "exit code $program_status, last line '$last_line' (expected 0, 'brak rules.')"
echo "PASS: exit code 0, 'brak rules.'"
