#!/bin/sh
# The Debian package's vexilune command, used by the menu and the terminal.
# The program reads its data by plain names in the current directory and
# writes SOUND.CFG there, so this runs it in a folder of the user's own,
# with the installed module and font linked in.
set -u
version='@VERSION@'
program=/usr/libexec/vexilune/vexilune
data=/usr/share/vexilune

case "${1-}" in
  --help)
    cat <<HELP
Usage: vexilune
       vexilune --help | --version
Starts the vexilune intro in its window. It runs in the per-user folder
\${XDG_DATA_HOME:-\$HOME/.local/share}/vexilune, made when missing, where
the installed module and font are linked and the sound setup's SOUND.CFG
is kept (delete it to see the setup again). The program's output and exit
status are this command's. Keys: Space starts the show, Esc ends it,
Alt+Enter or F11 toggles full screen. See man 6 vexilune.
HELP
    exit 0 ;;
  --version) echo "vexilune $version"; exit 0 ;;
esac
if [ $# -gt 0 ]; then
  echo "vexilune: no arguments are taken, only --help or --version (given: $1)" >&2
  exit 2
fi

case "${XDG_DATA_HOME-}" in
  /*) home_data=$XDG_DATA_HOME ;;
  *)
    if [ -z "${HOME-}" ]; then
      echo "vexilune: neither XDG_DATA_HOME nor HOME is set: no folder to run in" >&2
      exit 1
    fi
    home_data=$HOME/.local/share ;;
esac
folder=$home_data/vexilune
if ! mkdir -p "$folder" 2>/dev/null || ! cd "$folder"; then
  echo "vexilune: cannot make or enter $folder" >&2
  exit 1
fi
# A plain file of the user's own is kept; a link whose target has gone is
# made again.
for name in vexilune.mod vexilune.fnt; do
  [ -e "$name" ] || ln -sf "$data/$name" "$name"
done
exec "$program"
