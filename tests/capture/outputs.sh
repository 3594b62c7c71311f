#!/bin/bash
# What the capture does to the names it is given to write. Each case is run
# with a damaged module (the show fails at once) and with a good one:
# - damaged: exit 1, and the directory is as it was, byte for byte, with
#   every device, FIFO and link still there;
# - good: exit 0, the outputs hold what the capture made (through links,
#   in place for devices, FIFOs and /dev/stdout), and everything else is as
#   it was;
# - a collision (two outputs one file, through a link not yet made, or a
#   still's name) or an unusable TMPDIR: exit 1 before the show runs, with
#   one line, and the directory as it was.
#   outputs.sh CAPTURE ASSETS_DIR
set -u
capture=$(realpath "$1")
. "$(dirname "$0")/common.sh" "$2"
have_ffmpeg=0
command -v ffmpeg >/dev/null && have_ffmpeg=1

# Every name in the show's directory and TMPDIR with its type, its link's
# target and its contents' checksum.
snapshot() {
  (cd "$scratch" && find show tmp -mindepth 1 -printf '%p %y %l ' -exec sh -c \
    '[ -f "$1" ] && [ ! -L "$1" ] && md5sum <"$1" || echo' _ {} \; | sort)
}

# name @ setup in the show's directory @ the capture's arguments @ what a
# good module gives: "refused", or "ok FILE..." (the files, links followed,
# that then hold new contents; "-" for none)
cases=(
  "/dev/null for log and WAV@@--no-video --log /dev/null --wav /dev/null@ok -"
  "a device node of our own@mknod dev c 1 3@--no-video --log dev --wav f.wav@ok f.wav"
  "a FIFO with a reader@mkfifo fifo@--no-video --log fifo@ok -"
  "/dev/stdout appended to a file@echo older >stdout.txt@--no-video --log /dev/stdout@ok stdout.txt"
  "a link to an existing file@echo older >target.csv; ln -s target.csv link.csv@--no-video --log link.csv@ok target.csv"
  "existing files of the same names@echo older >f.csv; echo older >f.wav; mkdir d; echo older >d/frame000001.png@--no-video --log f.csv --wav f.wav --stills 1-2 d@ok f.csv f.wav d/frame000001.png d/frame000002.png"
  "colon and dash names@@--no-video --log take:1.csv --wav -a:b.wav@ok take:1.csv -a:b.wav"
  "a dangling link to another output@ln -s \$PWD/x xlink@--no-video --log x --wav xlink@refused"
  "a relative dangling link to another output@mkdir sub; ln -s ../x sub/xlink@--no-video --log x --wav sub/xlink@refused"
  "a still's name@mkdir d@--no-video --stills 1-1 d --log d/frame000001.png@refused"
  "a still that links to another output@mkdir d; ln -s ../y d/frame000002.png@--no-video --stills 1-3 d --log y@refused"
  "the stills' directory as the log@@--no-video --stills 1-1 d --log d@refused"
  "a hard link to another output@echo older >a.csv; ln a.csv b.wav@--no-video --log a.csv --wav b.wav@refused"
  "TMPDIR missing@@TMPDIR=/nonexistent -o v.mkv@refused"
  "TMPDIR empty@@TMPDIR= -o v.mkv@refused"
  "TMPDIR a file@@TMPDIR=/etc/passwd -o v.mkv@refused"
)
# Natively with ffmpeg: a video whose name has a colon and a leading dash,
# over an older one, and a video through a link.
if [ "$have_ffmpeg" = 1 ]; then
  cases+=("a video named with a colon and a dash@echo older >-v:1.mp4@--h264 --square -o -v:1.mp4 --wav a:b.wav@ok -v:1.mp4 a:b.wav")
fi

for case in "${cases[@]}"; do
  IFS='@' read -r name setup arguments good <<<"$case"
  for module in damaged good; do
    fresh_show
    if ! (cd "$scratch/show" && eval "$setup") 2>"$scratch/err"; then
      echo "skip $name: cannot set it up here ($(head -n1 "$scratch/err"))"
      break
    fi
    [ "$module" = damaged ] && head -c 2000 "$assets/vexilune.mod" >"$scratch/show/vexilune.mod"
    before=$(snapshot)
    env_args=(TMPDIR="$scratch/tmp")
    capture_args=()
    for argument in $arguments; do
      case "$argument" in
        TMPDIR=*) env_args=("$argument") ;;
        *) capture_args+=("$argument") ;;
      esac
    done
    reader_pid=
    if [ -p "$scratch/show/fifo" ]; then
      cat "$scratch/show/fifo" >"$scratch/fifo.out" &
      reader_pid=$!
    fi
    (cd "$scratch/show" && env "${env_args[@]}" timeout 120 "$capture" --seed 1 "${capture_args[@]}" \
      >>"$scratch/show/stdout.txt.out" 2>"$scratch/err")
    status=$?
    if [ -n "$reader_pid" ]; then
      # A failed capture never opened the FIFO: let the reader go.
      kill -0 "$reader_pid" 2>/dev/null && : >"$scratch/show/fifo"
      wait "$reader_pid"
      reader_pid=
      # The reader got the log, or nothing from a failed capture.
      if [ "$module" = good ] && [ "$(head -n1 "$scratch/fifo.out")" != "frame,time_s,position,row,mode,display_crc32,palette_crc32" ]; then
        fail "$name: the FIFO's reader did not get the log"
      fi
    fi
    # What stdout was sent to, when it was the output, stands in for stdout.txt.
    if [[ " ${capture_args[*]} " == *" /dev/stdout "* ]]; then
      cat "$scratch/show/stdout.txt.out" >>"$scratch/show/stdout.txt"
    fi
    rm -f "$scratch/show/stdout.txt.out"
    after=$(snapshot)
    changed=$(diff <(echo "$before") <(echo "$after") | sed -n 's/^[<>] //p' | cut -d' ' -f1 | sort -u | paste -sd' ')
    read -r outcome files <<<"$good"
    if [ "$module" = damaged ] || [ "$outcome" = refused ]; then
      lines=$(grep -c . "$scratch/err")
      show_ran=$(grep -c '^vexilune-capture: seed' "$scratch/err")
      if [ "$status" != 1 ] || [ -n "$changed" ] ||
         { [ "$outcome" = refused ] && { [ "$lines" != 1 ] || [ "$show_ran" != 0 ]; }; }; then
        fail "$name, $module module: status $status, changed: ${changed:-nothing}"
      else
        echo "ok   $name, $module module: status 1, nothing changed ($(tail -n1 "$scratch/err"))"
      fi
      continue
    fi
    expected=$(for file in $files; do [ "$file" = - ] || echo "show/$file"; done | sort -u | paste -sd' ')
    empty=$(for file in $files; do [ "$file" = - ] || [ -s "$scratch/show/$file" ] || echo "$file"; done)
    if [ "$status" != 0 ] || [ "$changed" != "$expected" ] || [ -n "$empty" ]; then
      fail "$name, good module: status $status; changed: ${changed:-nothing}; expected: ${expected:-nothing}; empty: ${empty:-none}"
    else
      echo "ok   $name, good module: status 0, changed only ${expected:-nothing}"
    fi
  done
done
# An ffmpeg that takes every frame and exits 0 without writing: the
# capture fails, and the older video of that name is kept.
mkdir "$scratch/bin"
printf '#!/bin/sh\ncase " $* " in *" -version "*) exit 0 ;; esac\ncat >/dev/null\nexit 0\n' >"$scratch/bin/ffmpeg"
chmod +x "$scratch/bin/ffmpeg"
fresh_show
echo older >"$scratch/show/v.mkv"
before=$(snapshot)
(cd "$scratch/show" && PATH="$scratch/bin:$PATH" TMPDIR="$scratch/tmp" timeout 120 "$capture" --seed 1 --square \
  -o v.mkv 2>"$scratch/err")
status=$?
if [ "$status" != 1 ] || [ "$(snapshot)" != "$before" ] ||
   ! grep -q '^vexilune-capture: ffmpeg ended as if it had succeeded but wrote nothing for v.mkv$' "$scratch/err"; then
  fail "an ffmpeg that writes nothing: status $status"
else
  echo "ok   an ffmpeg that writes nothing: status 1, $(tail -n1 "$scratch/err")"
fi
[ "$failures" -eq 0 ]
