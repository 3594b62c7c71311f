#!/usr/bin/env bash
# The page in Debian's headless Chromium, driven by puppeteer-core (installed
# into the web build's folder by the set-up, scripts/puppeteer.sh): one
# scenario of page_test.js (or all).
#   page_test.sh WEB_BUILD_DIR SCENARIO
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
[ -f "$build_dir/npm/node_modules/puppeteer-core/package.json" ] ||
  { echo "puppeteer-core is not in $build_dir/npm: run scripts/puppeteer.sh $build_dir (./test.sh does)"; exit 1; }
[ -f "$build_dir/site/index.html" ] ||
  { echo "no page in $build_dir/site: build it with ./web.sh --build (./test.sh does)"; exit 1; }
exec node "$here/page_test.js" "$build_dir/site" "$build_dir/npm" "$2"
