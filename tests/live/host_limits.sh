#!/bin/bash
# The program against the limits of its host, in a real X window:
#   file-limit   the setup's save under `ulimit -f 0`: "Sound Error: Unable
#                to write file", exit code 1, no SOUND.CFG and no temporary
#                file of it left (no death by SIGXFSZ)
#   closed-pipe  the show with its standard output a pipe nobody reads
#                (`vexilune | true`) and SDL's disk audio driver: Esc ends
#                it with exit code 0 (no death by SIGPIPE) and nothing on
#                standard error (not SDL's "CRITICAL" lines either)
# usage: host_limits.sh <vexilune> <assets directory> file-limit|closed-pipe
set -u
exe=$1
assets=$2
mode=$3
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
cd "$scratch/show" || exit 1

# The share of the window's pixels in colour $1, in percent.
share_of() {
  import -window "$window" "$scratch/shot.png" 2>/dev/null || { echo 0; return; }
  convert "$scratch/shot.png" -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(100*mean)]' info: \
    2>/dev/null || echo 0
}

find_window() {
  wait_for_window 10
  [ -n "$window" ] || { echo "FAIL: no window named vexilune"; cat "$scratch/stderr"; exit 1; }
}

case "$mode" in
  file-limit)
    rm SOUND.CFG
    # No audio output: detection finds only "No Sound", the setup's first
    # entry to be confirmed. The limit is the program's alone; its lines go
    # through pipes to writers without it.
    SDL_AUDIODRIVER=none bash -c 'ulimit -f 0; exec "$0"' "$exe" > >(cat >"$scratch/stdout") \
      2> >(cat >"$scratch/stderr") &
    program_pid=$!
    find_window
    # The setup's blue background, about a third of the window, once drawn.
    for _ in $(seq 100); do
      [ "$(share_of '#0000AA')" -gt 25 ] && break
      sleep 0.1
    done
    blue=$(share_of '#0000AA')
    [ "$blue" -gt 25 ] || { echo "FAIL: the setup screen did not show ($blue% of the window blue)"; exit 1; }
    xdotool key --window "$window" Return
    wait_for_exit 10
    for _ in $(seq 100); do
      grep -q . "$scratch/stdout" && break
      sleep 0.05
    done
    left=$(ls -A | grep -i '^\.\?sound\.cfg')
    if [ "$program_status" != 1 ] || [ "$(tail -n1 "$scratch/stdout")" != "Sound Error: Unable to write file" ] ||
       [ -n "$left" ] || [ -s "$scratch/stderr" ]; then
      echo "FAIL: exit code $program_status, left: ${left:-nothing}"
      cat "$scratch/stdout" "$scratch/stderr"
      exit 1
    fi
    echo "PASS: exit code 1, '$(tail -n1 "$scratch/stdout")', no SOUND.CFG or temporary"
    ;;
  closed-pipe)
    printf '\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x0a\x00' >SOUND.CFG
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/audio.raw" "$exe" > >(exec true) 2>"$scratch/stderr" &
    program_pid=$!
    find_window
    # The title screen's grey text, then Space; the show has many colours.
    for _ in $(seq 100); do
      [ "$(share_of '#AAAAAA')" -gt 0 ] && break
      sleep 0.1
    done
    xdotool key --window "$window" space
    for _ in $(seq 100); do
      [ -s "$scratch/audio.raw" ] && break
      sleep 0.1
    done
    [ -s "$scratch/audio.raw" ] || { echo "FAIL: the show's audio did not start"; cat "$scratch/stderr"; exit 1; }
    xdotool key --window "$window" Escape
    wait_for_exit 10
    if [ "$program_status" != 0 ] || [ -s "$scratch/stderr" ]; then
      echo "FAIL: exit code $program_status; standard error:"
      cat "$scratch/stderr"
      exit 1
    fi
    echo "PASS: exit code 0 with a closed standard output, nothing on standard error"
    ;;
  *) echo "FAIL: unknown mode $mode"; exit 1 ;;
esac
