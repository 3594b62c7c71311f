#!/usr/bin/env bash
# Captures the show's audio (seed 1, no video) and prints music_figures' table
# for it. Usage: tools/music_figures/measure.sh [BUILD_DIR] [OUT_DIR]
# OUT_DIR keeps show.wav and frames.csv (default: a temporary directory).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(readlink -f "${1:-$root/build}")
out=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$out" ] && mkdir -p "$out" && out=$(readlink -f "$out") || out=$work
cp "$root/assets/vexilune.mod" "$root/assets/vexilune.fnt" "$work/"
# A Sound Blaster at 44.1 kHz, 16-bit stereo, so the setup is skipped.
printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' > "$work/SOUND.CFG"
(cd "$work" && "$build/vexilune-capture" --seed 1 --no-video --wav "$out/show.wav" --log "$out/frames.csv" > /dev/null)
"$build/tools/music_figures/music_figures" "$out/show.wav" "$out/frames.csv"
