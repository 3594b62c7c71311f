#!/usr/bin/env bash
# Installs puppeteer-core and axe-core (the page test's accessibility checks)
# from npm into WEB_BUILD_DIR/npm unless the versions wanted are there already.
#   puppeteer.sh WEB_BUILD_DIR
set -euo pipefail
npm_dir="$1/npm"
wanted=(puppeteer-core@24.43.1 axe-core@4.14.1)
for package in "${wanted[@]}"; do
  name="${package%@*}"
  version="${package##*@}"
  if [ ! -f "$npm_dir/node_modules/$name/package.json" ] ||
     ! grep -q "\"version\": \"$version\"" "$npm_dir/node_modules/$name/package.json"; then
    mkdir -p "$npm_dir"
    npm install --prefix "$npm_dir" --no-audit --no-fund --silent "${wanted[@]}"
    break
  fi
done
