#!/usr/bin/env bash
# A plain export of the committed source (git archive, no .git) builds the
# web page and passes the unit tests. The web libraries already built in
# WEB_DEPS (default build-web/deps) are copied in, not built again.
#   scripts/export-check.sh [CMAKE_ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
export_dir="$(mktemp -d)"
trap 'rm -rf "$export_dir"' EXIT
git archive HEAD | tar -x -C "$export_dir"
cd "$export_dir"
web_deps="${WEB_DEPS:-$root/build-web/deps}"
if [ -d "$web_deps" ]; then
  # Its contents, also when it is a link to a cache kept elsewhere.
  mkdir -p build-web/deps
  cp -a "$web_deps/." build-web/deps/
fi
./web.sh --build
if ! tar -tzf build-web/site/vexilune-source.tar.gz | grep -x 'vexilune/README.md' > /dev/null; then
  echo "export-check: the page's source archive lacks vexilune/README.md" >&2
  exit 1
fi
cmake -S . -B build -G Ninja -DVEXILUNE_BENCH=OFF "$@" > /dev/null
cmake --build build
cd build
ctest -L unit --output-on-failure -j "$(nproc)"
echo "export-check: the export built the web page and passed ctest -L unit"
