#!/bin/bash
# The capture stopped from outside leaves nothing of its own behind and
# touches nothing else. Each of INT, TERM, HUP, QUIT and USR1 during the
# video pass, with ffmpeg encoding or stopped (SIGSTOP, so that the capture
# waits on a full pipe): the first signal ends it, as killed by that signal
# (a shell's 128 + N), with one line; ffmpeg is gone, and the show's
# directory and TMPDIR hold what they held before. SIGKILL leaves only
# temporaries named as the capture names them, which the next capture
# removes. A file-size limit (ulimit -f 0): exit 1 with a line naming the
# file that could not be written, and again nothing left.
#   stopped.sh CAPTURE ASSETS_DIR
set -u
capture=$(realpath "$1")
command -v ffmpeg >/dev/null || { echo "SKIP: ffmpeg is not installed"; exit 77; }
. "$(dirname "$0")/common.sh" "$2"
# Job control: a background job of a script would otherwise start with
# SIGINT ignored, and the capture keeps an ignored signal ignored.
set -m

# The show, and an older video of the same name, which a stopped capture
# must keep.
fresh_video_show() {
  fresh_show
  echo "an older take" >"$scratch/show/out.mkv"
}

# Whatever is in the show's directory besides its inputs and the older
# video, and in TMPDIR.
left_behind() {
  (cd "$scratch/show" && ls -A | grep -vxE 'vexilune\.mod|vexilune\.fnt|SOUND\.CFG|out\.mkv')
  ls -A "$scratch/tmp"
  [ "$(cat "$scratch/show/out.mkv" 2>/dev/null)" = "an older take" ] || echo "out.mkv (changed)"
}

# Starts the capture and waits (30 s at most) for its video pass: ffmpeg
# running and writing the video's temporary. Sets capture_pid, ffmpeg_pid.
start_video_pass() {
  fresh_video_show
  cd "$scratch/show" || exit 1
  TMPDIR="$scratch/tmp" "$capture" --seed 1 -o out.mkv 2>"$scratch/err" &
  capture_pid=$!
  ffmpeg_pid=
  for _ in $(seq 600); do
    ffmpeg_pid=$(pgrep -P "$capture_pid" -x ffmpeg)
    [ -n "$ffmpeg_pid" ] && [ -n "$(find . -maxdepth 1 -name '.vexilune-capture-*-out.mkv' -size +0)" ] && return 0
    sleep 0.05
  done
  return 1
}

# Whether process $1 sleeps, seen five times over a quarter of a second.
sleeping() {
  for _ in 1 2 3 4 5; do
    [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = S ] || return 1
    sleep 0.05
  done
}

for signal in INT TERM HUP QUIT USR1; do
  for ffmpeg_state in encoding stopped; do
    name="$signal, ffmpeg $ffmpeg_state"
    start_video_pass || { fail "$name: the video pass did not start within 30 s"; kill -KILL "$capture_pid"; continue; }
    if [ "$ffmpeg_state" = stopped ]; then
      kill -STOP "$ffmpeg_pid"
      # The pipe fills and the capture waits on it.
      for _ in $(seq 100); do sleeping "$capture_pid" && break; done
      sleeping "$capture_pid" || { fail "$name: the capture never waited on the stopped ffmpeg"; continue; }
    fi
    stop_capture "$signal"
    if [ "$status" = running ]; then
      fail "$name: the capture did not end within 10 s of the first signal"
      kill -KILL "$ffmpeg_pid" 2>/dev/null
      continue
    fi
    expected=$((128 + $(kill -l "$signal")))
    stopped_lines=$(grep -c '^vexilune-capture: stopped by SIG' "$scratch/err")
    other_lines=$(grep -vc '^vexilune-capture: \(seed\|SOUND.CFG selects\|stopped by\)' "$scratch/err")
    left=$(left_behind)
    if [ "$status" != "$expected" ] || [ "$stopped_lines" != 1 ] || [ "$other_lines" != 0 ] || [ -n "$left" ] ||
       kill -0 "$ffmpeg_pid" 2>/dev/null; then
      fail "$name: status $status (expected $expected), $stopped_lines stop line(s), $other_lines other line(s)," \
           "left: ${left:-nothing}, ffmpeg $(kill -0 "$ffmpeg_pid" 2>/dev/null && echo still there || echo gone)"
    else
      echo "ok   $name: status $status, $(grep 'stopped by' "$scratch/err")"
    fi
  done
done

# SIGKILL: what is left is the capture's own temporaries only (ffmpeg,
# fed no more, finishes its temporary), and the next capture removes them.
if start_video_pass; then
  kill -KILL "$capture_pid"
  wait "$capture_pid" 2>/dev/null
  capture_pid=
  for _ in $(seq 200); do kill -0 "$ffmpeg_pid" 2>/dev/null || break; sleep 0.05; done
  left=$(left_behind)
  foreign=$(echo "$left" | grep -v '^\.vexilune-capture-[0-9]*-[A-Za-z0-9]\{6\}-' | grep .)
  (cd "$scratch/show" && TMPDIR="$scratch/tmp" timeout 60 "$capture" --seed 1 --no-video --log f.csv 2>"$scratch/err")
  after=$(left_behind | grep -vx f.csv)
  if [ -z "$left" ] || [ -n "$foreign" ] || [ -n "$after" ]; then
    fail "SIGKILL: left ${left:-nothing}; not the capture's: ${foreign:-none}; after the next capture: ${after:-nothing}"
  else
    echo "ok   SIGKILL: left $(echo "$left" | wc -l) temporaries of its own; the next capture removed them"
  fi
else
  fail "SIGKILL: the video pass did not start within 30 s"
fi

# name @ arguments @ the file the line must name
limits=(
  "log and WAV@--no-video --log f.csv --wav f.wav@f.wav"
  "temporary WAV of a video@-o f.mkv@$scratch/tmp/.vexilune-capture-"
)
for case in "${limits[@]}"; do
  IFS='@' read -r name arguments named <<<"$case"
  fresh_video_show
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
