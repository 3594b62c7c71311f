#!/bin/bash
# vexilune.mod as something other than a module file, in a real X window.
# "dev-zero" (a link to /dev/zero) and "fifo" (a FIFO nobody writes) are
# files that cannot be opened: Space ends the program at once with "Sound
# Error: File does not exist" and exit code 1, never a hang or an abort.
# "huge": the module followed by 1.5 GB of nothing plays as the module does,
# and the program's peak memory stays within that of the plain module plus
# the largest module a header can describe.
# usage: hostile_module.sh <vexilune> <assets directory> dev-zero|fifo|huge
set -u
real_exe=$1
assets=$2
mode=$3
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
command -v /usr/bin/time >/dev/null || { echo "FAIL: /usr/bin/time is not installed"; exit 1; }

# Runs the program under /usr/bin/time; sets peak_kb to its peak resident size.
run_measured() {
  local report="$scratch/time.$1"
  exe="$scratch/measured"
  printf '#!/bin/sh\nexec /usr/bin/time -v -o "%s" "%s"\n' "$report" "$real_exe" >"$exe"
  chmod +x "$exe"
  start_program
  press_space_at_title
  # The module is read before the show's first picture.
  wait_for_screen 20 "show on the screen" show_started
  xdotool keydown Escape
  expect_end 0 "brak rules."
  xdotool keyup Escape
  peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$report")
}

module="$scratch/show/vexilune.mod"
case "$mode" in
  dev-zero | fifo)
    rm -f "$module"
    if [ "$mode" = dev-zero ]; then ln -s /dev/zero "$module"; else mkfifo "$module"; fi
    exe=$real_exe
    start_program
    press_space_at_title
    expect_end 1 "Sound Error: File does not exist"
    ;;
  huge)
    run_measured plain
    plain_kb=$peak_kb
    truncate -s 1500M "$module"
    run_measured huge
    # 256 patterns of 32 channels and 31 samples of 128 KB: 6.2 MB at most.
    largest_module_kb=6100
    echo "peak resident: $plain_kb KB with the module, $peak_kb KB with it padded to 1.5 GB"
    [ "$peak_kb" -le $(( plain_kb + largest_module_kb )) ] || { echo "FAIL: the padding was read"; exit 1; }
    ;;
  *) echo "FAIL: unknown mode $mode"; exit 1 ;;
esac
