#!/bin/bash
# Exec to the first painted title-screen frame, on a private Xvfb.
# usage: first_frame.sh <vexilune> <assets directory> [runs]
set -u
exe=$1
assets=$2
runs=${3:-5}
. "$(dirname "$0")/../../tests/live/common.sh"
make_scratch
start_x_server
python3 "$(dirname "$0")/first_frame.py" "$exe" "$scratch/show" "$runs"
