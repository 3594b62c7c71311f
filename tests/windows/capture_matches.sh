#!/usr/bin/env bash
# The capture built for Windows, under wine, against the native capture: for
# one seed, the per-frame log and the WAV of the whole show must be
# byte-identical.
#   capture_matches.sh NATIVE_CAPTURE WINDOWS_CAPTURE_EXE ASSETS_DIR
set -euo pipefail
native="$(realpath "$1")"
windows="$(realpath "$2")"
assets="$(realpath "$3")"
source "$(dirname "$0")/wine_env.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$assets/vexilune.mod" "$assets/vexilune.fnt" "$scratch/"
# The audio output device at 44100 Hz, stereo, 16 bits: the music is heard.
printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' >"$scratch/SOUND.CFG"
cd "$scratch"
"$native" --seed 1234 --log native.csv --wav native.wav --no-video 2>native.err
start=$(date +%s.%N)
"$wine_program" "$windows" --seed 1234 --log windows.csv --wav windows.wav --no-video 2>windows.err ||
  { cat windows.err; echo "the Windows capture failed under wine"; exit 1; }
took=$(echo "$(date +%s.%N) - $start" | bc)
frames=$(($(wc -l <native.csv) - 1))
wav_bytes=$(stat -c %s native.wav)
echo "native: $frames frames, $wav_bytes bytes of WAV; Windows capture under wine: ${took} s"
[ "$frames" -gt 13000 ] || { echo "the native capture logged only $frames frames"; exit 1; }
[ "$wav_bytes" -gt 30000000 ] || { echo "the native WAV holds only $wav_bytes bytes"; exit 1; }
grep -q ',24,24,graphics,' native.csv || { echo "the show never reached its end at position 24, row 24"; exit 1; }
cmp native.csv windows.csv
cmp native.wav windows.wav
echo "Windows capture under wine: identical log and WAV"
