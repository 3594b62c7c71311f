#!/usr/bin/env bash
# The capture built for node against the native capture: for one seed, the
# per-frame log and the WAV of the whole show must be byte-identical.
#   capture_matches.sh NATIVE_CAPTURE NODE_CAPTURE_JS ASSETS_DIR
set -euo pipefail
[ -f "$2" ] || { echo "no node capture at $2: build it with ./web.sh --build (./test.sh does)"; exit 1; }
web="$(realpath "$2")"
source "$(cd "$(dirname "$0")" && pwd)/../capture/matches_native.sh" "$1" "$3"
capture_matches_native node node "$web"
# Asked for a video, which it cannot make, it says so and writes nothing.
if node "$web" --seed 1 -o web.mkv 2>video.err; then echo "the node capture claimed to make a video"; exit 1; fi
grep -q "cannot start ffmpeg, so it makes no video: add --no-video" video.err ||
  { echo "the node capture's answer when asked for a video: $(cat video.err)"; exit 1; }
[ ! -e web.mkv ] || { echo "the node capture left web.mkv behind"; exit 1; }
echo "node capture asked for a video: $(cat video.err)"
