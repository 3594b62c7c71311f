#!/usr/bin/env bash
# Installs what the show needs, builds it quietly and starts it in run/,
# which holds its data files and keeps the SOUND.CFG written on the first
# start. With --build it only builds (and fills run/). The build's full
# output is kept in build/build.log and shown only when the build fails. A
# second run.sh (or test.sh) in the same clone waits until this one's build
# is done.
set -euo pipefail
cd "$(dirname "$0")"
start=1
case "${1:-}" in
  "") ;;
  --build) start=0 ;;
  *) echo "usage: ./run.sh [--build]" >&2; exit 2 ;;
esac
source scripts/build-lock.sh
hold_build_lock build run.sh
log=build/build.log
: >"$log"
scripts/install-deps.sh show --log "$log"
echo "Building vexilune (full log: $log)"
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXILUNE_SHOW_ONLY=ON &&
       cmake --build build --target vexilune; } >>"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed (log above, kept in $log)" >&2
  exit 1
fi
# A data file missing from run/ is copied there. One that differs from the
# committed file is replaced only when the committed one is newer (a pull
# brought a new module), with a line that says so; a copy changed in run/
# since then is kept, with a line too.
mkdir -p run
for name in vexilune.mod vexilune.fnt; do
  if [ ! -e "run/$name" ]; then
    cp "assets/$name" "run/$name"
  elif ! cmp -s "assets/$name" "run/$name"; then
    if [ "assets/$name" -nt "run/$name" ]; then
      cp -f "assets/$name" "run/$name"
      echo "run.sh: run/$name differed from the newer assets/$name and was replaced by it"
    else
      echo "run.sh: keeping run/$name, changed since assets/$name (delete it to get the committed one back)"
    fi
  fi
done
drop_build_locks
[ "$start" -eq 1 ] || exit 0
cd run
exec ../build/vexilune
