#!/usr/bin/env bash
# Builds a C library for WebAssembly from Debian's own source package and
# caches it: scripts/web-deps.sh PACKAGE PREFIX. PACKAGE is libxmp, zlib or
# libpng1.6 (what the show and the capture link; libpng1.6 wants zlib's built
# first, beside it in PREFIX/../zlib); the static library and its headers
# land in PREFIX/lib and PREFIX/include. A rebuild happens only when the
# source version, the compiler or this recipe changes.
set -euo pipefail
package="$1"
prefix="$2"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
work="$prefix/src"

here="$(cd "$(dirname "$0")" && pwd)"
# apt's private sources list and state (scripts/debian-source.sh), shared
# by the packages of this build.
apt_state="$(dirname "$prefix")/apt"
version="$("$here/debian-source.sh" "$apt_state" version "$package")"
# A new source version, compiler or recipe (this script) builds again.
stamp="$package $version $(emcc --version | head -1) $(md5sum < "$0" | cut -c1-12)"
if [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$stamp" ]; then
  exit 0
fi

echo "web-deps: building $package $version for WebAssembly (cached in $prefix)"
rm -rf "$work"
mkdir -p "$work" "$prefix/lib" "$prefix/include"
"$here/debian-source.sh" "$apt_state" fetch "$package=$version" "$work"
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
  libpng1.6)
    # The library alone (no pngfix and friends), against the zlib built here.
    zlib="$(dirname "$prefix")/zlib"
    emconfigure ./configure --host=wasm32-unknown-emscripten --enable-static --disable-shared \
      CFLAGS="-O2" CPPFLAGS="-I$zlib/include" LDFLAGS="-L$zlib/lib" > "$work/configure.log" 2>&1
    emmake make -j"$jobs" libpng16.la > "$work/make.log" 2>&1
    cp .libs/libpng16.a "$prefix/lib/"
    cp png.h pngconf.h pnglibconf.h "$prefix/include/"
    ;;
  *)
    echo "web-deps: no recipe for $package" >&2
    exit 1
    ;;
esac
rm -rf "$work"
echo "$stamp" > "$prefix/.built"
