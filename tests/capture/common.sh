# Sourced by the capture's shell tests: a scratch directory, removed at the
# end with any capture or reader still running killed; a fresh show
# directory with the data files and a SOUND.CFG that makes the music heard;
# the failure count; and the stop of a capture by one signal.
#   . common.sh ASSETS_DIR   (sets assets, scratch, failures)
assets=$(realpath "$1")
scratch=$(mktemp -d)
capture_pid=
reader_pid=
end_capture_test() {
  [ -n "$capture_pid" ] && kill -KILL "$capture_pid" 2>/dev/null
  [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap end_capture_test EXIT
failures=0
fail() {
  echo "FAIL $*"
  sed 's/^/    /' "$scratch/err"
  failures=$((failures + 1))
}

# $scratch/show with the show's inputs only, and an empty $scratch/tmp.
fresh_show() {
  rm -rf "$scratch/show" "$scratch/tmp"
  mkdir "$scratch/show" "$scratch/tmp"
  cp "$assets/vexilune.mod" "$assets/vexilune.fnt" "$scratch/show/"
  printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' >"$scratch/show/SOUND.CFG"
}

# stop_capture SIGNAL: sends SIGNAL once to $capture_pid and waits for the
# capture to end, 10 s at most. Sets status to its exit status, or to
# "running" when it was still there (then it is killed); clears capture_pid.
stop_capture() {
  kill -"$1" "$capture_pid"
  for _ in $(seq 200); do
    kill -0 "$capture_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$capture_pid" 2>/dev/null; then
    kill -KILL "$capture_pid"
    wait "$capture_pid" 2>/dev/null
    status=running
  else
    wait "$capture_pid"
    status=$?
  fi
  capture_pid=
}
