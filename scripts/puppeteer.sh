#!/usr/bin/env bash
# Installs puppeteer-core from npm into WEB_BUILD_DIR/npm unless the version
# wanted is there already.
#   puppeteer.sh WEB_BUILD_DIR
set -euo pipefail
npm_dir="$1/npm"
puppeteer_version=24.43.1
if [ ! -f "$npm_dir/node_modules/puppeteer-core/package.json" ] ||
   ! grep -q "\"version\": \"$puppeteer_version\"" "$npm_dir/node_modules/puppeteer-core/package.json"; then
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --silent "puppeteer-core@$puppeteer_version"
fi
