#!/usr/bin/env bash
# Rewrites show_seed1234.txt from the capture of a build, on purpose: run it
# only when a change is meant to change the show, and say why in the commit.
#   tests/golden/regenerate.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tests/golden/regenerate.sh BUILD_DIR" >&2; exit 2; }
capture="$(realpath "$1/vexilune-capture")"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$here/../../assets/vexilune.mod" "$here/../../assets/vexilune.fnt" "$scratch/"
# The audio output device at 44100 Hz, stereo, 16 bits, as the test writes it.
printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' >"$scratch/SOUND.CFG"
(cd "$scratch" && "$capture" --seed 1234 --log frames.csv --wav show.wav --no-video 2>/dev/null)
crc() { python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$1"; }
{
  echo "# CRC-32 of the seed-1234 capture (audio device, 44100 Hz, stereo, 16 bits), whole files."
  echo "# Regenerate on purpose only: tests/golden/regenerate.sh BUILD_DIR"
  echo "log $(crc "$scratch/frames.csv") $(stat -c %s "$scratch/frames.csv")"
  echo "wav $(crc "$scratch/show.wav") $(stat -c %s "$scratch/show.wav")"
} >"$here/show_seed1234.txt"
cat "$here/show_seed1234.txt"
