#!/bin/bash
# With no X display and no Wayland, or with a DISPLAY where no X server
# answers, the program says so in one line on standard error that names the
# displays it was given, and exits with code 1 (no invisible offscreen
# window).
# usage: no_display.sh <vexilune> <assets directory>
set -u
exe=$1
assets=$2
. "$(dirname "$0")/common.sh"
make_scratch
cd "$scratch/show"
# A display number no X server here takes (-displayfd starts from the lowest).
for display in "" ":4095"; do
  if [ -z "$display" ]; then unset DISPLAY; named="no DISPLAY"; else export DISPLAY=$display; named="DISPLAY=$display"; fi
  timeout 20 "$exe" >"$scratch/stdout" 2>"$scratch/stderr"
  status=$?
  lines=$(wc -l <"$scratch/stderr")
  first=$(head -n1 "$scratch/stderr")
  if [ "$status" != 1 ] || [ "$lines" != 1 ] ||
     [[ "$first" != "vexilune: cannot open a display ($named, no WAYLAND_DISPLAY): "* ]] || [ -s "$scratch/stdout" ]; then
    echo "FAIL: exit code $status, $lines line(s) on stderr:"
    cat "$scratch/stderr"
    echo "stdout:"
    cat "$scratch/stdout"
    exit 1
  fi
  echo "PASS: $first"
done
