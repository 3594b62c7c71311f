# Helpers for the live window tests: a private X server and a scratch
# directory holding what the program reads.

# Starts Xvfb on a free display and exports DISPLAY; exits 77 (skip) when
# Xvfb is not installed.
start_x_server() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
  local display_file="$scratch/display"
  # -noreset: by default the server resets when its last client leaves
  # (an xdotool call, or the previous window), and that reset also drops a
  # client that connected in the meantime: a program that dies of SIGPIPE
  # without a word, or a window that cannot open.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
  done
  [ -s "$display_file" ] || { echo "FAIL: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$display_file")"
}

# A scratch directory with the "No Sound" configuration and the data files.
make_scratch() {
  scratch=$(mktemp -d /tmp/vexilune-live-XXXXXX)
  mkdir -m 700 "$scratch/run" "$scratch/show"
  # A session directory without a Wayland socket: no Wayland here.
  export XDG_RUNTIME_DIR="$scratch/run"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  # For sanitizer builds: leaks inside system libraries are not ours, and
  # the list of suppressions used is no line of the program's.
  export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  printf '\x04\x00\x01\x00\xff\xff\xff\xff\xff\xff\x44\xac\x00\x00' >"$scratch/show/SOUND.CFG"
  for name in vexilune.mod vexilune.fnt; do
    [ -e "$assets/$name" ] && cp "$assets/$name" "$scratch/show/"
  done
  trap cleanup EXIT
}

cleanup() {
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}

# Waits up to $1 seconds for the program to end; sets program_status.
wait_for_exit() {
  local limit=$(( $1 * 20 ))
  for _ in $(seq "$limit"); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    echo "FAIL: the program did not end within $1 s"
    exit 1
  fi
  wait "$program_pid"
  program_status=$?
  program_pid=
}

# Sets window to the first window named vexilune, waiting up to $1 seconds.
# A search can fail outright when another window goes away while xdotool
# reads it (BadWindow), so each failed search is simply tried again.
wait_for_window() {
  local deadline=$((SECONDS + $1))
  window=
  while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
    window=$(xdotool search --name '^vexilune$' 2>/dev/null | head -n1)
    [ -n "$window" ] || sleep 0.1
  done
  [ -n "$window" ]
}

# Starts the program ($exe) in the scratch directory with its output kept,
# and sets window to its window; the X tools the checks use must be there.
start_program() {
  for tool in xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
  done
  cd "$scratch/show" || exit 1
  "$exe" >"$scratch/stdout" 2>"$scratch/stderr" &
  program_pid=$!
  wait_for_window 10 || { echo "FAIL: no window named vexilune"; cat "$scratch/stderr"; exit 1; }
}

# Waits for the program's end and fails unless its exit code is $1 and its
# last line on standard output is $2. Standard error must be empty, or, with
# $3, one line matching the extended regular expression $3.
expect_end() {
  wait_for_exit 10
  last_line=$(tail -n1 "$scratch/stdout")
  if [ "$program_status" != "$1" ] || [ "$last_line" != "$2" ]; then
    echo "FAIL: exit code $program_status, last line '$last_line' (expected $1, '$2')"
    cat "$scratch/stdout" "$scratch/stderr"
    exit 1
  fi
  # The terminal gets the program's own lines only, no library's messages.
  if [ -n "${3:-}" ]; then
    if [ "$(wc -l <"$scratch/stderr")" -ne 1 ] || ! grep -Eq "$3" "$scratch/stderr"; then
      echo "FAIL: standard error is not one line matching '$3':"
      cat "$scratch/stderr"
      exit 1
    fi
    echo "standard error: $(cat "$scratch/stderr")"
  elif [ -s "$scratch/stderr" ]; then
    echo "FAIL: lines on standard error:"
    cat "$scratch/stderr"
    exit 1
  fi
  echo "PASS: exit code $program_status, '$last_line'"
}

# A screenshot of the window in $scratch/shot.png.
shoot() {
  import -window "$window" "$scratch/shot.png" 2>/dev/null
}

# Polls until "$@" succeeds on a fresh screenshot, for at most $1 seconds;
# fails naming $2 (what was awaited) when the time is up or the program ends.
wait_for_screen() {
  local limit=$1 what=$2
  shift 2
  local deadline=$((SECONDS + limit))
  until shoot && "$@"; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      echo "FAIL: the program ended while waiting for $what"
      cat "$scratch/stdout" "$scratch/stderr"
      exit 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: no $what within $limit s"
      [ -f "$scratch/shot.png" ] && cp "$scratch/shot.png" /tmp/vexilune-live-failed.png
      exit 1
    fi
    sleep 0.05
  done
}

# The title screen is complete: its last line ("[ done. hit space ...") is
# on text row 7 of the 960×720 window, light grey across more than a cursor.
title_complete() {
  local box
  box=$(convert "$scratch/shot.png" -crop 960x22+0+176 +repage -fill black +opaque '#AAAAAA' -format '%@' info: 2>/dev/null)
  [ "${box%%x*}" -gt 300 ] 2>/dev/null
}

# The show has started: the text screen shows at most its 16 colours, the
# show's stars, logo and fades many more.
show_started() {
  [ "$(convert "$scratch/shot.png" -format '%k' info: 2>/dev/null || echo 0)" -gt 16 ]
}

# Waits for the complete title screen, then presses Space.
press_space_at_title() {
  wait_for_screen 20 "complete title screen" title_complete
  xdotool mousemove --window "$window" 10 10 key space
}

# Position 0 shows the group logo for its first 48 rows (5.8 s), after the
# white opening flash has faded. The 960×720 window holds the 320×200 picture
# at 3 × 3.6: the logo's box (84..231, 90..109) is 252..695 × 324..395 in the
# window; the stars lie around it, a small part of the window (the flash
# lights all of it).
logo_and_stars() {
  logo=$(convert "$scratch/shot.png" -crop 444x72+252+324 +repage -colorspace gray -threshold 30% \
    -format '%[fx:mean]' info:)
  stars=$(convert "$scratch/shot.png" -fill black -draw 'rectangle 240,310,710,410' -colorspace gray \
    -threshold 8% -format '%[fx:round(mean*w*h)]' info:)
  awk -v v="$logo" 'BEGIN { exit !(v > 0.15) }' && [ "$stars" -gt 200 ] && [ "$stars" -lt 60000 ]
}
