#!/usr/bin/env bash
# Builds a C library for WebAssembly from Debian's own source package and
# caches it: scripts/web-deps.sh PACKAGE PREFIX. PACKAGE is libxmp or zlib
# (what the show and the capture link); the static library and its headers
# land in PREFIX/lib and PREFIX/include. A rebuild happens only when the
# source version, the compiler or this recipe changes.
set -euo pipefail
package="$1"
prefix="$2"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
work="$prefix/src"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# apt-get source needs a deb-src entry; Debian's images ship only deb. The
# entry added mirrors the machine's own Debian entry (same mirror, suites,
# components and keyring), so the source matches the binaries installed.
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local added=0
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    grep -q 'debian' "$list" || continue
    sed -n 's/^Types: deb$/Types: deb-src/p; /^Types:/!p' "$list" \
      | $sudo tee "/etc/apt/sources.list.d/$(basename "$list" .sources)-src.sources" > /dev/null
    added=1
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb .*debian' /etc/apt/sources.list; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list \
      | $sudo tee /etc/apt/sources.list.d/debian-src.list > /dev/null
    added=1
  fi
  [ "$added" -eq 1 ] || { echo "web-deps: no Debian entry in /etc/apt to mirror as deb-src" >&2; exit 1; }
  $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
}

source_version() {
  apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | head -1
}

ensure_deb_src
version="$(source_version)"
if [ -z "$version" ]; then
  $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
  version="$(source_version)"
fi
[ -n "$version" ] || { echo "web-deps: apt knows no source package $package" >&2; exit 1; }
# A new source version, compiler or recipe (this script) builds again.
stamp="$package $version $(emcc --version | head -1) $(md5sum < "$0" | cut -c1-12)"
if [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$stamp" ]; then
  exit 0
fi

echo "web-deps: building $package $version for WebAssembly (cached in $prefix)"
rm -rf "$work"
mkdir -p "$work" "$prefix/lib" "$prefix/include"
(cd "$work" && apt-get source -qq "$package=$version" > /dev/null 2>&1) \
  || { echo "web-deps: apt-get source $package failed" >&2; exit 1; }
tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)"
cd "$tree"
jobs="$(nproc)"
[ "$jobs" -gt 6 ] && jobs=6
case "$package" in
  libxmp)
    # Depackers and ProWizard only unpack other formats before loading; a
    # ProTracker module never reaches them, and leaving them out halves the code.
    emconfigure ./configure --host=wasm32-unknown-emscripten --enable-static --disable-shared \
      --disable-depackers --disable-prowizard CFLAGS="-O2" > "$work/configure.log" 2>&1
    emmake make -j"$jobs" > "$work/make.log" 2>&1
    cp lib/libxmp.a "$prefix/lib/"
    cp include/xmp.h "$prefix/include/"
    # Its function names, for the page's link (Asyncify leaves them alone).
    emnm lib/libxmp.a | awk '$2 == "T" || $2 == "t" { print $3 }' | sort -u > "$prefix/functions.txt"
    ;;
  zlib)
    CFLAGS="-O2" emconfigure ./configure --static > "$work/configure.log" 2>&1
    emmake make -j"$jobs" libz.a > "$work/make.log" 2>&1
    cp libz.a "$prefix/lib/"
    cp zlib.h zconf.h "$prefix/include/"
    ;;
  *)
    echo "web-deps: no recipe for $package" >&2
    exit 1
    ;;
esac
rm -rf "$work"
echo "$stamp" > "$prefix/.built"
