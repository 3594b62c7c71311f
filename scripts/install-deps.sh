#!/usr/bin/env bash
# Installs the Debian packages that are missing. "show": what building and
# running the show needs. "test": that, and what the tests, the asset tools,
# the capture, the benchmarks, the fuzzers, the web and the Windows builds
# need. "web": what building the show for the web needs. "windows": what
# building it for Windows (windows.sh) and testing it under wine need.
# usage: scripts/install-deps.sh show|test|web|windows|release [--dry-run] [--log FILE]
#   --dry-run   only print the packages that would be installed
#   --log FILE  apt's output goes to FILE instead of the terminal
set -euo pipefail

# Building and running the show.
show_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libxmp-dev
)

# The tests, tools, capture, benchmarks and fuzzers, on top of the show's.
test_packages=(
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-apps imagemagick time
  ffmpeg zlib1g-dev libdeflate-dev
  clang-format
  libpng-dev libimagequant-dev
  # EGL on Mesa's llvmpipe: SDL's offscreen video driver with a renderer.
  libegl1 libegl-mesa0 libgl1-mesa-dri
)

# The web build (web.sh), on top of the show's: Emscripten, the acorn its
# optimiser loads, and apt-get source's unpacker.
web_packages=(
  emscripten node-acorn dpkg-dev
)

# The Windows build (windows.sh): the mingw-w64 cross compilers (the -posix
# ones give std::thread), the zlib built for them, apt-get source's unpacker,
# wine to run the tests, and the window test's X server and tools.
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  dpkg-dev wine64 wine xvfb xdotool imagemagick bc
)

# The release (scripts/release.sh): its archives; the Debian package's
# checks (tests/deb/package_test.sh).
release_packages=(
  zip dpkg-dev
  lintian desktop-file-utils appstream
)

# The web build's tests: the browser the page is tested in, and npm for
# puppeteer-core (a node that comes with its own npm must not get Debian's,
# which would replace that node).
web_test_packages=(
  chromium
)
command -v npm > /dev/null || web_test_packages+=(npm)

set_name=${1:-}
shift || true
dry_run=0
log=/dev/stdout
while [ $# -gt 0 ]; do
  case "$1" in
    --dry-run) dry_run=1 ;;
    --log) log=$2; shift ;;
    *) echo "install-deps.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
case "$set_name" in
  show) packages=("${show_packages[@]}") ;;
  test) packages=("${show_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}"
                  "${windows_packages[@]}" "${release_packages[@]}") ;;
  web) packages=("${show_packages[@]}" "${web_packages[@]}") ;;
  windows) packages=(cmake ninja-build pkg-config "${windows_packages[@]}") ;;
  release) packages=("${show_packages[@]}" "${release_packages[@]}") ;;
  *) echo "usage: scripts/install-deps.sh show|test|web|windows|release [--dry-run] [--log FILE]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "$dry_run" = 1 ]; then
  echo "Would install: ${missing[*]:-nothing}"
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing Debian packages: ${missing[*]}"
# Another install running at once (a second build script) is waited for.
wait_lock=(-o DPkg::Lock::Timeout=600)
if ! { $sudo apt-get "${wait_lock[@]}" update -qq &&
       DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_lock[@]}" install -y -qq "${missing[@]}"; } \
     >>"$log" 2>&1; then
  [ "$log" != /dev/stdout ] && cat "$log" >&2
  echo "install-deps.sh: installing the packages failed" >&2
  exit 1
fi
