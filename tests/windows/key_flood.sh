#!/bin/bash
# The Windows program under wine: a flood of keys in the middle of the show
# does not hold back the Esc that follows it. The show is started, then
# KEYS keys are typed as fast as xdotool can and Esc is pressed; the program
# must end within 0.5 s of the time Esc takes with no flood before it (the
# baseline, measured in the same run).
#   key_flood.sh VEXILUNE_EXE ASSETS_DIR [KEYS]   (default 4000)
set -u
exe=$(realpath "$1")
assets=$(realpath "$2")
keys=${3:-4000}
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../live/common.sh"
. "$here/wine_env.sh"
make_scratch
start_wineserver_unless_shared
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
fail() { echo "FAIL: $1"; cat "$scratch/stdout" "$scratch/stderr" 2>/dev/null; exit 1; }

# The show is on once the window holds a colour the text screen has not.
show_is_on() {
  import -window "$window" "$scratch/shot.png" 2>/dev/null || return 1
  local lit
  lit=$(convert "$scratch/shot.png" -fill black -opaque '#AAAAAA' -colorspace gray -threshold 4% \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null) || return 1
  [ "${lit:-0}" -gt 100 ]
}

# One run: the show, then $1 keys, then Esc; prints the ms from Esc to the end.
esc_after() {
  cd "$scratch/show" || exit 1
  "$wine_program" "$exe" >"$scratch/stdout" 2>"$scratch/stderr" &
  program_pid=$!
  wait_for_window 30 || fail "no window named vexilune"
  local on=0
  for _ in $(seq 300); do
    xdotool key --window "$window" space 2>/dev/null
    if show_is_on; then on=1; break; fi
    sleep 0.1
  done
  [ "$on" = 1 ] || fail "the show did not start"
  # The keys go in as a keyboard's do (XTEST), to the window with the focus.
  xdotool mousemove --window "$window" 100 100 windowfocus --sync "$window" 2>/dev/null
  if [ "$1" -gt 0 ]; then
    xdotool key --delay 1 --repeat $(( $1 / 2 )) a b 2>/dev/null
  fi
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended during the flood"
  # The show polls the keyboard port once a frame: Esc is held as a person does.
  local sent ended=0
  sent=$(date +%s%N)
  xdotool keydown Escape 2>/dev/null
  # The window going away is the program's answer. Under wine in an X server
  # with no window manager that takes about 2 s even with no flood (hiding
  # the window takes that long there): the baseline holds that wait, and the
  # flood's cost is what comes on top of it.
  for _ in $(seq 1500); do
    xdotool getwindowname "$window" >/dev/null 2>&1 || { ended=1; break; }
    sleep 0.01
  done
  xdotool keyup Escape 2>/dev/null
  local late_ms=$(( ($(date +%s%N) - sent) / 1000000 ))
  [ "$ended" = 1 ] || fail "the window was still there 15 s after the Esc that followed $1 keys"
  wait_for_exit 15
  local status=$program_status
  local last_line
  last_line=$(tail -n1 "$scratch/stdout" | tr -d '\r')
  [ "$status" = 0 ] && [ "$last_line" = "brak rules." ] || fail "exit code $status, last line '$last_line'"
  echo "$late_ms"
}

baseline=$(esc_after 0) || { echo "$baseline"; exit 1; }
flooded=$(esc_after "$keys") || { echo "$flooded"; exit 1; }
echo "Esc ended the program after ${baseline} ms with no flood, ${flooded} ms after ${keys} keys"
[ "$flooded" -le $(( baseline + 500 )) ] || fail "${flooded} ms after the flood, more than 0.5 s over ${baseline} ms"
echo "PASS: Esc after ${keys} keys is within 0.5 s of the baseline"
