#!/bin/bash
# The capture for node stopped from outside: INT, TERM, HUP, QUIT or USR1
# while it writes stills ends it at the first signal (killed by INT, TERM
# and HUP; the shell's 128 + N for QUIT and USR1, which node keeps), with
# one line, and nothing of its own left: no stills, no directory it made,
# no log, no WAV. USR1 opens no inspector. Under ulimit -v too small for
# WebAssembly's memory it says so in a line or two, not the whole script.
#   node_stopped.sh CAPTURE_JS ASSETS_DIR
set -u
capture=$(realpath "$1")
. "$(dirname "$0")/common.sh" "$2"
fresh_show
cd "$scratch/show" || exit 1
echo "an older log" >f.csv
left_behind() {
  ls -A | grep -vxE 'vexilune\.mod|vexilune\.fnt|SOUND\.CFG|f\.csv'
  ls -A "$scratch/tmp"
  [ "$(cat f.csv)" = "an older log" ] || echo "f.csv (changed)"
}
set -m
for signal in INT TERM HUP QUIT USR1; do
  TMPDIR="$scratch/tmp" node "$capture" --seed 1 --no-video --log f.csv --wav f.wav --stills 0-20000 stills \
    2>"$scratch/err" &
  capture_pid=$!
  # Well into the show: stills are being written.
  for _ in $(seq 400); do
    [ "$(ls -A stills 2>/dev/null | wc -l)" -gt 20 ] && break
    sleep 0.025
  done
  stop_capture "$signal"
  if [ "$status" = running ]; then
    fail "$signal: the node capture did not end within 10 s of the first signal"
    continue
  fi
  expected=$((128 + $(kill -l "$signal")))
  left=$(left_behind)
  if [ "$status" != "$expected" ] || [ "$(grep -c "^vexilune-capture: stopped by SIG$signal" "$scratch/err")" != 1 ] ||
     grep -q -i 'debugger\|inspector' "$scratch/err" || [ -n "$left" ]; then
    fail "$signal: status $status (expected $expected), left: ${left:-nothing}"
  else
    echo "ok   $signal: status $status, $(tail -n1 "$scratch/err")"
  fi
done
set +m
(ulimit -v 4000000; exec node "$capture" --seed 1 --no-video --log f.csv) 2>"$scratch/err"
status=$?
if [ "$status" != 1 ] || [ "$(wc -c <"$scratch/err")" -gt 1000 ] || ! grep -q 'ulimit -v' "$scratch/err" ||
   [ -n "$(left_behind)" ]; then
  fail "ulimit -v 4000000: status $status, $(wc -c <"$scratch/err") bytes on standard error"
else
  echo "ok   ulimit -v 4000000: status 1, $(tail -n1 "$scratch/err")"
fi
[ "$failures" -eq 0 ]
