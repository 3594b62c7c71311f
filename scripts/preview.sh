#!/usr/bin/env bash
# Makes docs/preview.webp, the README's moving picture: the third face's
# entrance and the photograph with its first credits, cut from a headless
# capture of the show. The clips are found by song position and row in the
# capture's log, so they follow the show when its pictures change.
#   scripts/preview.sh [output.webp]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
output="${1:-docs/preview.webp}"

# Clips as "position first_row last_row", about 3 s each at 0.12 s a row:
# the third face flies in (position 16), the photograph takes over from the
# stars and shows three credit words (position 22).
clips=("16 0 25" "22 2 27")
seed=1234
adapter_hz=125875/1796  # 25175000/359200: every frame of the capture
preview_hz=125875/3592  # every second one

command -v ffmpeg > /dev/null || { echo "preview: ffmpeg is not installed" >&2; exit 1; }
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja > /dev/null
cmake --build "$build_dir" --target vexilune-capture > /dev/null
capture="$PWD/$build_dir/vexilune-capture"

run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
cp assets/vexilune.mod assets/vexilune.fnt "$run_dir/"
# Sound Blaster at port 220h, 44100 Hz: the capture does not answer the setup.
printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' > "$run_dir/SOUND.CFG"

run_capture() {
  if ! (cd "$run_dir" && "$capture" --seed "$seed" --no-video "$@" 2> capture.err); then
    cat "$run_dir/capture.err" >&2
    exit 1
  fi
}

# "FIRST-LAST": the graphics frames that show rows first..last of a position.
frames_of() {
  awk -F, -v p="$1" -v a="$2" -v b="$3" \
    'NR > 1 && $5 == "graphics" && $3 == p && $4 >= a && $4 <= b { if (!n++) first = $1; last = $1 }
     END { if (n) print first "-" last }' "$run_dir/frames.csv"
}

run_capture --log frames.csv
inputs=()
streams=""
frames=0
for i in "${!clips[@]}"; do
  read -r position first_row last_row <<< "${clips[$i]}"
  range=$(frames_of "$position" "$first_row" "$last_row")
  if [ -z "$range" ]; then
    echo "preview: the capture shows no position $position rows $first_row-$last_row" >&2
    exit 1
  fi
  mkdir "$run_dir/clip$i"
  run_capture --stills "$range" "clip$i"
  inputs+=(-framerate "$adapter_hz" -start_number "${range%-*}" -i "$run_dir/clip$i/frame%06d.png")
  streams+="[$i]"
  frames=$((frames + (${range#*-} - ${range%-*} + 2) / 2))
done

# 640×480 keeps the monitor's 4:3 (the 320×200 mode's pixels are 1.2 times
# taller than wide) with hard pixels; lossless WebP of these frames is smaller
# than lossy WebP or a GIF of the same look.
ffmpeg -v error -y "${inputs[@]}" -filter_complex \
  "${streams}concat=n=${#clips[@]}:v=1,select='not(mod(n,2))',settb=1/1000000,setpts=N/($preview_hz)/TB,scale=640:480:flags=neighbor" \
  -c:v libwebp_anim -lossless 1 -compression_level 4 -loop 0 "$output"
echo "preview: $output, $frames frames at 35 a second, $(stat -c %s "$output") bytes"
