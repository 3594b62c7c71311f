# Sourced by the capture comparisons: sets up a scratch show directory with
# the data files and a SOUND.CFG that makes the music heard, and defines
# capture_matches_native, which runs the native capture and another build's
# capture for one seed and fails unless their per-frame logs and WAVs of the
# whole show are byte-identical.
#   . matches_native.sh NATIVE_CAPTURE ASSETS_DIR   (sets scratch, cds into it)
native_capture="$(realpath "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$(realpath "$2")/vexilune.mod" "$(realpath "$2")/vexilune.fnt" "$scratch/"
# The audio output device at 44100 Hz, stereo, 16 bits: the music is heard.
printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' >"$scratch/SOUND.CFG"
cd "$scratch"

# capture_matches_native NAME COMMAND...: COMMAND is the other capture, to
# which the capture's arguments are appended; NAME names its outputs.
capture_matches_native() {
  local name=$1
  shift
  "$native_capture" --seed 1234 --log native.csv --wav native.wav --stills 12960-12965 native-stills \
    --no-video 2>native.err
  local start
  start=$(date +%s.%N)
  "$@" --seed 1234 --log "$name.csv" --wav "$name.wav" --stills 12960-12965 "$name-stills" \
    --no-video 2>"$name.err" ||
    { cat "$name.err"; echo "the $name capture failed"; exit 1; }
  local took frames wav_bytes
  took=$(echo "$(date +%s.%N) - $start" | bc)
  frames=$(($(wc -l <native.csv) - 1))
  wav_bytes=$(stat -c %s native.wav)
  echo "native: $frames frames, $wav_bytes bytes of WAV; the $name capture: ${took} s"
  # The whole show: 187 s of music at 70 frames a second, and its audio.
  [ "$frames" -gt 13000 ] || { echo "the native capture logged only $frames frames"; exit 1; }
  [ "$wav_bytes" -gt 30000000 ] || { echo "the native WAV holds only $wav_bytes bytes"; exit 1; }
  grep -q ',24,24,graphics,' native.csv || { echo "the show never reached its end at position 24, row 24"; exit 1; }
  cmp native.csv "$name.csv"
  cmp native.wav "$name.wav"
  local still stills=0
  for still in native-stills/*.png; do
    cmp "$still" "$name-stills/${still#native-stills/}"
    stills=$((stills + 1))
  done
  [ "$stills" -eq 6 ] || { echo "the native capture wrote $stills stills of frames 12960-12965"; exit 1; }
  [ "$(ls "$name-stills" | wc -l)" -eq 6 ] || { echo "the $name capture's stills: $(ls "$name-stills")"; exit 1; }
  echo "the $name capture: identical log, WAV and $stills stills"
}
