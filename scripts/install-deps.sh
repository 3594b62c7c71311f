#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libxmp-dev libgtest-dev libbenchmark-dev
          clang libclang-rt-14-dev xvfb xdotool x11-apps imagemagick ffmpeg zlib1g-dev
          libpng-dev libimagequant-dev)
# The web build (web.sh) and its tests: Emscripten, the acorn its optimiser
# loads, apt-get source's unpacker, and the browser the page is tested in.
web_packages=(emscripten node-acorn dpkg-dev chromium)
# npm fetches puppeteer-core for the page's test; a node that comes with its
# own npm must not get Debian's, which would replace that node.
command -v npm > /dev/null || web_packages+=(npm)
packages+=("${web_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
