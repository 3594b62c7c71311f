#!/bin/bash
# The capture stopped from outside leaves nothing behind. INT, TERM or HUP
# during the video pass: exit as killed by that signal (a shell's 130, 143,
# 129), one line, ffmpeg gone, no temporary WAV and no partial video. A
# file-size limit (ulimit -f 0): exit 1 with a line naming the file that
# could not be written, and again nothing left.
#   stopped.sh CAPTURE ASSETS_DIR
set -u
capture=$(realpath "$1")
assets=$(realpath "$2")
command -v ffmpeg >/dev/null || { echo "SKIP: ffmpeg is not installed"; exit 77; }
scratch=$(mktemp -d)
capture_pid=
cleanup() {
  [ -n "$capture_pid" ] && kill -KILL "$capture_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# Job control: a background job of a script would otherwise start with
# SIGINT ignored, and the capture keeps an ignored signal ignored.
set -m
failures=0
fail() { echo "FAIL $*"; cat "$scratch/err"; failures=$((failures + 1)); }

fresh_show() {
  rm -rf "$scratch/show" "$scratch/tmp"
  mkdir "$scratch/show" "$scratch/tmp"
  cp "$assets/vexilune.mod" "$assets/vexilune.fnt" "$scratch/show/"
  printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' >"$scratch/show/SOUND.CFG"
}

# Whatever is in the show's directory besides its inputs, and in TMPDIR.
left_behind() {
  (cd "$scratch/show" && ls -A | grep -vxE 'vexilune\.mod|vexilune\.fnt|SOUND\.CFG')
  ls -A "$scratch/tmp"
}

for signal in INT TERM HUP; do
  fresh_show
  cd "$scratch/show" || exit 1
  TMPDIR="$scratch/tmp" "$capture" --seed 1 -o out.mkv 2>"$scratch/err" &
  capture_pid=$!
  # The video pass has begun once ffmpeg runs and the video has frames.
  ffmpeg_pid=
  for _ in $(seq 600); do
    ffmpeg_pid=$(pgrep -P "$capture_pid" -x ffmpeg)
    [ -n "$ffmpeg_pid" ] && [ -s out.mkv ] && break
    sleep 0.05
  done
  [ -n "$ffmpeg_pid" ] && [ -s out.mkv ] || { fail "$signal: the video pass did not start within 30 s"; continue; }
  kill -"$signal" "$capture_pid"
  for _ in $(seq 200); do
    kill -0 "$capture_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$capture_pid" 2>/dev/null && { fail "$signal: the capture did not end within 10 s"; continue; }
  wait "$capture_pid"
  status=$?
  capture_pid=
  expected=$((128 + $(kill -l "$signal")))
  stopped_lines=$(grep -c '^vexilune-capture: stopped by SIG' "$scratch/err")
  other_lines=$(grep -vc '^vexilune-capture: \(seed\|SOUND.CFG selects\|stopped by\)' "$scratch/err")
  left=$(left_behind)
  if [ "$status" != "$expected" ] || [ "$stopped_lines" != 1 ] || [ "$other_lines" != 0 ] || [ -n "$left" ] ||
     kill -0 "$ffmpeg_pid" 2>/dev/null; then
    fail "$signal: status $status (expected $expected), $stopped_lines stop line(s), $other_lines other line(s)," \
         "left: ${left:-nothing}, ffmpeg $(kill -0 "$ffmpeg_pid" 2>/dev/null && echo still running || echo gone)"
  else
    echo "ok   $signal: status $status, $(grep 'stopped by' "$scratch/err")"
  fi
done

# name @ arguments @ the file the line must name
limits=(
  "log and WAV@--no-video --log f.csv --wav f.wav@f.wav"
  "temporary WAV of a video@-o f.mkv@$scratch/tmp/vexilune-capture-"
)
for case in "${limits[@]}"; do
  IFS='@' read -r name arguments named <<<"$case"
  fresh_show
  cd "$scratch/show" || exit 1
  # Its messages go through a pipe to a writer without the limit.
  # shellcheck disable=SC2086
  (ulimit -f 0; TMPDIR="$scratch/tmp" exec timeout 60 "$capture" --seed 1 $arguments) 2>&1 >/dev/null |
    cat >"$scratch/err"
  status=${PIPESTATUS[0]}
  left=$(left_behind)
  if [ "$status" != 1 ] || ! grep -q "^vexilune-capture: cannot write $named.*: File too large" "$scratch/err" ||
     [ -n "$left" ]; then
    fail "file-size limit, $name: status $status, left: ${left:-nothing}"
  else
    echo "ok   file-size limit, $name: $(tail -n1 "$scratch/err")"
  fi
done
[ "$failures" -eq 0 ]
