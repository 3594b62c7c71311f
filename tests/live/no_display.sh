#!/bin/bash
# With no X display and no Wayland the program says so in one line on
# standard error and exits with code 1 (no invisible offscreen window).
# usage: no_display.sh <vexilune> <assets directory>
set -u
exe=$1
assets=$2
. "$(dirname "$0")/common.sh"
make_scratch
unset DISPLAY
cd "$scratch/show"
timeout 20 "$exe" >"$scratch/stdout" 2>"$scratch/stderr"
status=$?
lines=$(wc -l <"$scratch/stderr")
first=$(head -n1 "$scratch/stderr")
if [ "$status" != 1 ] || [ "$lines" != 1 ] || [[ "$first" != "vexilune: cannot open a display: "* ]] ||
   [ -s "$scratch/stdout" ]; then
  echo "FAIL: exit code $status, $lines line(s) on stderr:"
  cat "$scratch/stderr"
  echo "stdout:"
  cat "$scratch/stdout"
  exit 1
fi
echo "PASS: $first"
