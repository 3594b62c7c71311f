#!/bin/bash
# The Debian package, used as a person would: lintian reports no error, the
# desktop entry and the AppStream data validate, dpkg installs it with its
# dependencies satisfied, and in a private X server, from /, with a scratch
# HOME, the vexilune command shows the sound setup, "No Sound" is saved in
# ~/.local/share/vexilune/SOUND.CFG, Space starts the show and Esc ends it
# with "brak rules." and exit code 0. Then dpkg -r and dpkg -P leave none of
# the installed files. The package is purged however the test ends. Run as
# root (CI), the show runs as the user nobody, for whom / is not writable.
#   tests/deb/package_test.sh DEB [SCREENSHOT.png]
set -u
deb=$(realpath "$1")
shot_copy=${2:-}
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../live/common.sh"
fail() { echo "FAIL: $*"; exit 1; }
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

scratch=$(mktemp -d /tmp/vexilune-deb-XXXXXX)
chmod 755 "$scratch"
installed=0
finish() {
  if [ "$installed" = 1 ]; then
    $sudo dpkg -P vexilune >/dev/null 2>&1 || echo "FAIL: could not purge vexilune"
  fi
  cleanup
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

# lintian: no error (its other tags are shown).
lintian --fail-on error "$deb" >"$scratch/lintian" 2>&1
status=$?
grep -v "running with root privileges" "$scratch/lintian"
[ "$status" = 0 ] || fail "lintian reports errors"
echo "lintian: no error ($(grep -c '^[WIP]:' "$scratch/lintian") other tags)"

dpkg-deb -x "$deb" "$scratch/tree"
metainfo=$(ls "$scratch"/tree/usr/share/metainfo/*.metainfo.xml)
desktop-file-validate "$scratch/tree/usr/share/applications/vexilune.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

if dpkg-query -W -f='${Status}' vexilune 2>/dev/null | grep -q installed; then
  fail "vexilune is installed already; this test installs and purges it, so it leaves it alone"
fi
installed=1
$sudo dpkg -i "$deb" >"$scratch/dpkg" 2>&1 || { cat "$scratch/dpkg"; fail "dpkg -i"; }
[ "$(dpkg-query -W -f='${Status}' vexilune)" = "install ok installed" ] || fail "not installed and configured"
dpkg -L vexilune >"$scratch/files"
echo "installed: $(wc -l <"$scratch/files") paths, Depends: $(dpkg-query -W -f='${Depends}' vexilune)"

# The command the menu starts is the one on a user's PATH.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/vexilune.desktop)
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
[ "$(PATH=$user_path command -v vexilune)" = "$exec_line" ] || fail "the menu's Exec=$exec_line is not the command on PATH"
version="vexilune $(tr -d '[:space:]' <"$here/../../VERSION")"
[ "$(PATH=$user_path vexilune --version)" = "$version" ] || fail "--version does not say '$version'"
PATH=$user_path vexilune --help | grep -q 'per-user folder' || fail "--help says nothing of the folder"
[ "$(man -w 6 vexilune)" = /usr/share/man/man6/vexilune.6.gz ] || fail "man 6 vexilune finds no page"

# Without a display the program's own line and exit status come through the
# launcher; the folder is made under XDG_DATA_HOME, where a plain file of the
# user's is kept and a link whose target has gone is made again.
xdg="$scratch/xdg"
mkdir -p "$xdg/vexilune"
echo mine >"$xdg/vexilune/vexilune.fnt"
ln -s /nowhere/vexilune.mod "$xdg/vexilune/vexilune.mod"
(cd / && env -i HOME=/nonexistent XDG_DATA_HOME="$xdg" PATH="$user_path" vexilune >"$scratch/out" 2>"$scratch/err")
status=$?
if [ "$status" != 1 ] || ! grep -q '^vexilune: cannot open a display' "$scratch/err"; then
  cat "$scratch/out" "$scratch/err"
  fail "without a display: exit code $status (expected the program's 1)"
fi
[ "$(cat "$xdg/vexilune/vexilune.fnt")" = mine ] || fail "the user's own font was replaced"
[ "$(readlink "$xdg/vexilune/vexilune.mod")" = /usr/share/vexilune/vexilune.mod ] ||
  fail "the dangling module link was not made again"
PATH=$user_path vexilune --fullscreen 2>/dev/null
[ $? = 2 ] || fail "an argument is not refused with exit code 2"
echo "launcher: XDG_DATA_HOME, the user's files, the program's exit code, arguments refused"

home="$scratch/home"
mkdir -m 700 "$home" "$scratch/run"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody: "$home" "$scratch/run"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
start_x_server
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
cd / || exit 1
"${as_user[@]}" env -i HOME="$home" PATH="$user_path" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$scratch/run" \
  vexilune >"$scratch/stdout" 2>"$scratch/stderr" &
program_pid=$!
wait_for_window 10 || { cat "$scratch/stderr"; fail "no window named vexilune"; }

# The setup: a text screen with a lit list.
lit_screen() { awk -v b="$(convert "$scratch/shot.png" -colorspace gray -format '%[fx:mean]' info:)" 'BEGIN { exit !(b > 0.02) }'; }
wait_for_screen 20 "sound setup" lit_screen
echo "setup shown"
# "No Sound" is the list's last entry.
xdotool mousemove --window "$window" 10 10
for _ in $(seq 11); do xdotool key --window "$window" --delay 80 Down; done
xdotool key --window "$window" Return
config="$home/.local/share/vexilune/SOUND.CFG"
for _ in $(seq 200); do [ -s "$config" ] && break; sleep 0.05; done
[ -s "$config" ] || fail "Enter on No Sound saved no $config"
[ "$(od -An -tu2 -N2 "$config" | tr -d ' ')" = 4 ] || fail "SOUND.CFG names no No Sound (4)"
echo "No Sound saved in ~/.local/share/vexilune/SOUND.CFG"
press_space_at_title
wait_for_screen 20 "group logo over the stars" logo_and_stars
echo "show: logo box lit $logo, star pixels elsewhere $stars"
[ -n "$shot_copy" ] && cp "$scratch/shot.png" "$shot_copy"
xdotool keydown Escape
expect_end 0 "brak rules."
[ "$(readlink "$home/.local/share/vexilune/vexilune.mod")" = /usr/share/vexilune/vexilune.mod ] ||
  fail "the module is not linked into the per-user folder"
[ ! -e /SOUND.CFG ] || fail "SOUND.CFG was written to /"

# Removal: dpkg -r, then -P, leave no installed path but the directories
# other packages own.
$sudo dpkg -r vexilune >/dev/null || fail "dpkg -r"
# Without configuration files dpkg -r leaves nothing for -P to do.
if dpkg-query -W -f='${Status}' vexilune 2>/dev/null | grep -qv not-installed; then
  $sudo dpkg -P vexilune >/dev/null || fail "dpkg -P"
fi
installed=0
left=0
while read -r path; do
  [ "$path" = /. ] && continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue
  echo "left after dpkg -P: $path"
  left=1
done <"$scratch/files"
[ "$left" = 0 ] || fail "dpkg -P left installed files"
echo "PASS: installed, set up, shown, ended and purged without a trace under /usr"
