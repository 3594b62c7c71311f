#!/bin/bash
# The program in a real X window: the title screen's light-grey text (or,
# without glyphs, its cursor) shows on text rows 5 to 7 and nowhere else,
# in a resized window and after full screen on and off, and Esc (or SIGTERM, the same path as closing the window) ends it with
# exit code 0 and the goodbye line.
# usage: title_screen.sh <vexilune> <assets directory> escape|sigterm
set -u
exe=$1
assets=$2
ending=${3:-escape}
. "$(dirname "$0")/common.sh"
make_scratch
start_x_server
start_program

# The letterbox of the window and its text rows, as the program lays them
# out; fails (to be retried while the window repaints) when light grey lies
# in the bars or off rows 5-7, or when the title does not reach row 7 yet.
grey_in_rows_5_to_7() {
  local shot="$scratch/shot.png"
  import -window "$window" "$shot" 2>/dev/null || return 2
  local info
  info=$(convert "$shot" -fill black +opaque '#AAAAAA' -format '%@ %w %h' info: 2>/dev/null)
  read -r box width height <<<"$info"
  local box_w=${box%%x*} rest=${box#*x}
  local box_h=${rest%%+*}
  rest=${rest#*+}
  local box_x=${rest%%+*} box_y=${rest#*+}
  [ "$box_w" -gt 0 ] && [ "$box_h" -gt 0 ] || return 1
  local pic_w=$width pic_h=$height
  if [ $(( width * 3 )) -lt $(( height * 4 )) ]; then
    pic_h=$(( (width * 3 + 2) / 4 ))
  else
    pic_w=$(( (height * 4 + 1) / 3 ))
  fi
  local pic_x=$(( (width - pic_w) / 2 )) pic_y=$(( (height - pic_h) / 2 ))
  if [ "$box_x" -lt "$pic_x" ] || [ $(( box_x + box_w )) -gt $(( pic_x + pic_w )) ]; then
    last_box="light grey in the side bars: $box in ${width}x${height}, picture x $pic_x..$(( pic_x + pic_w ))"
    cp "$shot" /tmp/vexilune-live-failed.png
    return 1
  fi
  local row5_top=$(( pic_y + 4 * pic_h / 25 )) row7_top=$(( pic_y + 6 * pic_h / 25 ))
  local row7_bottom=$(( pic_y + 7 * pic_h / 25 + 1 ))
  last_box="$box in ${width}x${height}, rows 5-7 span y $row5_top..$row7_bottom"
  if [ "$box_y" -lt "$row5_top" ] || [ $(( box_y + box_h )) -gt "$row7_bottom" ]; then
    last_box="light grey outside text rows 5-7: $last_box"
    cp "$shot" /tmp/vexilune-live-failed.png
    return 1
  fi
  # The finished title reaches well into row 7 (its last line, or the
  # cursor after it), not just the bottom pixel of row 6.
  [ $(( box_y + box_h )) -gt $(( row7_top + pic_h / 50 )) ]
}

expect_title() {
  local found=0
  last_box="no light grey pixels"
  for _ in $(seq 40); do
    if grey_in_rows_5_to_7; then found=1; break; fi
    sleep 0.1
  done
  [ "$found" = 1 ] || { echo "FAIL: no title as expected on rows 5-7 ($last_box)"; exit 1; }
  echo "title screen: light grey at $last_box"
}

expect_title
# A wide window: the picture keeps its 4:3 shape between black side bars.
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1200 600
expect_title
# Full screen on (F11) and off again (Alt+Enter). No window manager runs on
# this X server, so nobody carries the full screen out while SDL takes it as
# done; the program lays the picture out for the size SDL reports. Once full
# screen is off again, the picture must be laid out for the window as it is.
xdotool key F11
sleep 0.3
xdotool key alt+Return
sleep 0.3
expect_title

case "$ending" in
  escape) xdotool key Escape ;;
  sigterm) kill -TERM "$program_pid" ;;
  *) echo "FAIL: unknown ending $ending"; exit 1 ;;
esac
expect_end 0 "brak rules."
