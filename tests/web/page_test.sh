#!/usr/bin/env bash
# The page in Debian's headless Chromium, driven by puppeteer-core (from npm,
# kept in the web build's folder after the first run).
#   page_test.sh WEB_BUILD_DIR
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
"$here/puppeteer.sh" "$build_dir"
exec node "$here/page_test.js" "$build_dir/site" "$build_dir/npm"
