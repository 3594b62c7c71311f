#!/bin/bash
# Runs the window backend's live test executable on a private Xvfb, so its
# synthetic key presses never reach a real desktop.
# usage: backend.sh <sdl_pc_live_test> [gtest options]
set -u
test_exe=$1
shift
assets=/nonexistent
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
command -v xdotool >/dev/null || { echo "FAIL: xdotool is not installed"; exit 1; }
cd "$scratch/show"
"$test_exe" "$@"
