#!/usr/bin/env bash
# The page in Debian's headless Chromium, driven by puppeteer-core (from npm,
# kept in the web build's folder after the first run).
#   page_test.sh WEB_BUILD_DIR
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
npm_dir="$build_dir/npm"
puppeteer_version=24.43.1
if [ ! -f "$npm_dir/node_modules/puppeteer-core/package.json" ] ||
   ! grep -q "\"version\": \"$puppeteer_version\"" "$npm_dir/node_modules/puppeteer-core/package.json"; then
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --silent "puppeteer-core@$puppeteer_version"
fi
exec node "$here/page_test.js" "$build_dir/site" "$npm_dir"
