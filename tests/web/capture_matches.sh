#!/usr/bin/env bash
# The capture built for node against the native capture: for one seed, the
# per-frame log and the WAV of the whole show must be byte-identical.
#   capture_matches.sh NATIVE_CAPTURE NODE_CAPTURE_JS ASSETS_DIR
set -euo pipefail
[ -f "$2" ] || { echo "no node capture at $2: build it with ./web.sh --build (./test.sh does)"; exit 1; }
native="$(realpath "$1")"
web="$(realpath "$2")"
assets="$(realpath "$3")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$assets/vexilune.mod" "$assets/vexilune.fnt" "$scratch/"
# The audio output device at 44100 Hz, stereo, 16 bits: the music is heard.
printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' >"$scratch/SOUND.CFG"
cd "$scratch"
"$native" --seed 1234 --log native.csv --wav native.wav --no-video 2>native.err
node "$web" --seed 1234 --log web.csv --wav web.wav --no-video 2>web.err
frames=$(($(wc -l <native.csv) - 1))
wav_bytes=$(stat -c %s native.wav)
echo "native: $frames frames, $wav_bytes bytes of WAV"
# The whole show: 187 s of music at 70 frames a second, and its audio.
[ "$frames" -gt 13000 ] || { echo "the native capture logged only $frames frames"; exit 1; }
[ "$wav_bytes" -gt 30000000 ] || { echo "the native WAV holds only $wav_bytes bytes"; exit 1; }
grep -q ',24,24,graphics,' native.csv || { echo "the show never reached its end at position 24, row 24"; exit 1; }
cmp native.csv web.csv
cmp native.wav web.wav
echo "node capture: identical log and WAV"
# Asked for a video, which it cannot make, it says so and writes nothing.
if node "$web" --seed 1 -o web.mkv 2>video.err; then echo "the node capture claimed to make a video"; exit 1; fi
grep -q "cannot start ffmpeg, so it makes no video: add --no-video" video.err ||
  { echo "the node capture's answer when asked for a video: $(cat video.err)"; exit 1; }
[ ! -e web.mkv ] || { echo "the node capture left web.mkv behind"; exit 1; }
echo "node capture asked for a video: $(cat video.err)"
