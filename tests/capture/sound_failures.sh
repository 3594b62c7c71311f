#!/bin/bash
# Every sound-kit failure of the show ends the capture as it ends the
# program: exit status 1 and the kit's one "Sound Error: " line, no log, no
# WAV, no stills, no video and no temporary file left. A data file that is a
# FIFO counts as missing and never holds the capture up (a FIFO font, like
# a missing one, runs the show without text).
#   sound_failures.sh native CAPTURE ASSETS_DIR
#   sound_failures.sh node CAPTURE_JS ASSETS_DIR
set -u
kind=$1
capture=$(realpath "$2")
assets=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
command=("$capture")
[ "$kind" = node ] && command=(node "$capture")
outputs=(--log f.csv --wav f.wav --stills 0-9 stills)
# Natively, with a video as well when ffmpeg is there: it must not be made.
if [ "$kind" = native ] && command -v ffmpeg >/dev/null; then outputs+=(-o f.mkv); else outputs+=(--no-video); fi
card_config='\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00'

fresh_show() {
  rm -rf "$scratch/show" "$scratch/tmp"
  mkdir "$scratch/show" "$scratch/tmp"
  cp "$assets/vexilune.mod" "$assets/vexilune.fnt" "$scratch/show/"
  printf "$card_config" >"$scratch/show/SOUND.CFG"
}

# name @ how the show's directory is spoiled @ the line expected
cases=(
  "module missing@rm vexilune.mod@File does not exist"
  "module a directory@rm vexilune.mod; mkdir vexilune.mod@File does not exist"
  "module is /dev/zero@rm vexilune.mod; ln -s /dev/zero vexilune.mod@File does not exist"
  "module a FIFO@rm vexilune.mod; mkfifo vexilune.mod@File does not exist"
  "module cut in its header@head -c 1000 $assets/vexilune.mod >vexilune.mod@Unexpected end of file"
  "module cut in its patterns@head -c 2000 $assets/vexilune.mod >vexilune.mod@Unexpected end of file"
  "module with a strange signature@printf XYZW | dd of=vexilune.mod bs=1 seek=1080 conv=notrunc 2>/dev/null@Invalid module file"
  "SOUND.CFG of 2 bytes@printf '\\x03\\x00' >SOUND.CFG@Unexpected end of file"
  "SOUND.CFG naming device 9@printf '\\x09\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\x44\\xac\\x0a\\x00' >SOUND.CFG@Invalid function arguments"
  "SOUND.CFG a FIFO@rm SOUND.CFG; mkfifo SOUND.CFG@File does not exist"
)
failures=0
for case in "${cases[@]}"; do
  IFS='@' read -r name spoil expected <<<"$case"
  fresh_show
  (cd "$scratch/show" && eval "$spoil")
  (cd "$scratch/show" && TMPDIR="$scratch/tmp" timeout 5 "${command[@]}" --seed 1 "${outputs[@]}" 2>"$scratch/err")
  status=$?
  errors=$(grep -c '^Sound Error: ' "$scratch/err")
  line=$(grep '^Sound Error: ' "$scratch/err")
  left=$(cd "$scratch/show" && ls -d f.csv f.wav f.mkv stills 2>/dev/null; ls "$scratch/tmp")
  if [ "$status" != 1 ] || [ "$errors" != 1 ] || [ "$line" != "Sound Error: $expected" ] || [ -n "$left" ]; then
    echo "FAIL $name: status $status, $errors error line(s), left: ${left:-nothing}"
    cat "$scratch/err"
    failures=$((failures + 1))
  else
    echo "ok   $name: $line"
  fi
done

# The font as a FIFO is a missing font: the same show as without one.
fresh_show
(cd "$scratch/show" && rm vexilune.fnt && timeout 20 "${command[@]}" --seed 1 --no-video --log ../missing.csv 2>/dev/null)
(cd "$scratch/show" && mkfifo vexilune.fnt && timeout 20 "${command[@]}" --seed 1 --no-video --log ../fifo.csv 2>/dev/null)
status=$?
if [ "$status" != 0 ] || ! cmp -s "$scratch/missing.csv" "$scratch/fifo.csv"; then
  echo "FAIL font a FIFO: status $status, or a log other than the one without a font"
  failures=$((failures + 1))
else
  echo "ok   font a FIFO: the show without text, $(wc -l <"$scratch/fifo.csv") lines of log"
fi
[ "$failures" -eq 0 ]
