#!/usr/bin/env bash
# Builds the show for the web into build-web/site/ and serves that folder on
# http://127.0.0.1:8080/. With --build it only builds. Everything comes from
# Debian's archive: Emscripten, and libxmp, zlib and libpng built from their
# Debian source packages (cached in build-web/deps/). WEB_BUILD_DIR builds
# elsewhere.
# The build's full output is kept in build.log there and shown only when the
# build fails. A second web.sh with the same build directory waits for this
# one's build.
set -euo pipefail
cd "$(dirname "$0")"
serve=1
site_url=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) serve=0 ;;
    # The page's address where it is published: its card for shared links
    # then carries absolute og:url, og:image, twitter:image and a canonical link.
    --site-url) [ $# -ge 2 ] || { echo "usage: ./web.sh [--build] [--site-url URL]" >&2; exit 2; }
                site_url="$2"; shift ;;
    *) echo "usage: ./web.sh [--build] [--site-url URL]" >&2; exit 2 ;;
  esac
  shift
done
build_dir="${WEB_BUILD_DIR:-build-web}"
source scripts/build-lock.sh
hold_build_lock "$build_dir" web.sh
log=$build_dir/build.log
: >"$log"
scripts/install-deps.sh web --log "$log"
# emcc's JavaScript optimiser finds Debian's acorn only here.
export NODE_PATH=/usr/share/nodejs
echo "Building vexilune for the web (full log: $log)"
[ -n "$site_url" ] ||
  echo "web.sh: no --site-url given: the page's card leaves out og:url, og:image, twitter:image and the canonical link"
# VEXILUNE_WERROR=ON (as the tests pass it on from a build that has it)
# makes a compiler warning an error here too.
if ! { scripts/web-deps.sh libxmp "$build_dir/deps/libxmp" &&
       scripts/web-deps.sh zlib "$build_dir/deps/zlib" &&
       scripts/web-deps.sh libpng1.6 "$build_dir/deps/libpng" &&
       emcmake cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DVEXILUNE_WERROR="${VEXILUNE_WERROR:-OFF}" -DVEXILUNE_SITE_URL="$site_url" &&
       cmake --build "$build_dir"; } >>"$log" 2>&1; then
  cat "$log" >&2
  echo "web.sh: the build failed (log above, kept in $log)" >&2
  exit 1
fi
echo "web.sh: the page is in $build_dir/site/ ($(du -sh "$build_dir/site" | cut -f1)), the node capture is $build_dir/vexilune-capture.js"
drop_build_locks
[ "$serve" -eq 1 ] || exit 0
echo "web.sh: serving on http://127.0.0.1:8080/ (Ctrl+C stops)"
exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$build_dir/site"
