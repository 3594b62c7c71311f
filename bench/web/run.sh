#!/usr/bin/env bash
# Builds the web build (web.sh) and the native show_bench and capture in Release, then
# prints the web build's figures.
set -euo pipefail
cd "$(dirname "$0")/../.."
./web.sh --build
build_dir="${BUILD_DIR:-build-release}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build_dir" --target show_bench vexilune-capture
scripts/puppeteer.sh build-web
node bench/web/web_bench.js "$build_dir/bench/show_bench" build-web/show_bench.js "$build_dir/vexilune-capture" build-web/vexilune-capture.js build-web/site assets build-web/npm
