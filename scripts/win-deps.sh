#!/usr/bin/env bash
# Builds the libraries the Windows build links from Debian's own source
# packages, with Debian's mingw-w64 cross compilers, and caches them:
# scripts/win-deps.sh DEPS. Each package is built once per source version,
# compiler and recipe (this script) into DEPS/prefix (static libraries,
# headers, .pc files and googletest's CMake files). zlib comes ready-built
# from Debian's libz-mingw-w64-dev; libpng links it.
set -euo pipefail
deps="$1"
mkdir -p "$deps"
deps="$(cd "$deps" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
prefix="$deps/prefix"
toolchain="$here/../platform/windows/toolchain.cmake"
triple=x86_64-w64-mingw32
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

# The versions of bookworm, pinned: the build must not change under us.
packages=(libsdl2=2.26.5+dfsg-1 libxmp=4.5.0-2 libdeflate=1.14-1 libpng1.6=1.6.39-2+deb12u5
  googletest=1.12.1-0.2)

compiler="$($triple-g++-posix --version | head -1)"
recipe="$(cat "$0" "$toolchain" | md5sum | cut -c1-12)"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$deps/stamps"

write_pc() {  # name version cflags libs
  cat > "$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 built for Windows by scripts/win-deps.sh
Version: $2
Cflags: -I\${includedir} $3
Libs: -L\${libdir} $4
PC
}

build() {  # package version tree log
  local package="$1" version="$2" tree="$3" log="$4"
  cd "$tree"
  case "$package" in
    libsdl2)
      cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DVEXILUNE_WIN_DEPS="$prefix" >> "$log" 2>&1
      cmake --build build -j"$jobs" >> "$log" 2>&1
      cmake --install build >> "$log" 2>&1
      # A console program with its own main (SDL_MAIN_HANDLED): no -mwindows,
      # no SDL_main, and the static library's system libraries in Libs (as
      # SDL's own CMake files list them).
      write_pc sdl2 "${version%%+*}" "-I\${includedir}/SDL2 -DSDL_MAIN_HANDLED" \
        "-lSDL2 -lm -luser32 -lgdi32 -lwinmm -limm32 -lole32 -loleaut32 -lversion -luuid -ladvapi32 -lsetupapi -lshell32 -ldinput8"
      ;;
    libxmp)
      ./configure --host=$triple CC=$triple-gcc-posix --enable-static --disable-shared \
        --prefix="$prefix" CFLAGS="-O2" >> "$log" 2>&1
      make -j"$jobs" >> "$log" 2>&1
      cp lib/libxmp.a "$prefix/lib/"
      cp include/xmp.h "$prefix/include/"
      # xmp.h marks its functions dllimport unless told the library is static.
      write_pc libxmp "${version%%-*}" "-DBUILDING_STATIC" "-lxmp"
      ;;
    libdeflate)
      make -j"$jobs" CC=$triple-gcc-posix AR=$triple-ar libdeflatestatic.lib >> "$log" 2>&1
      cp libdeflatestatic.lib "$prefix/lib/libdeflate.a"
      cp libdeflate.h "$prefix/include/"
      write_pc libdeflate "${version%%-*}" "" "-ldeflate"
      ;;
    libpng1.6)
      # The library alone (no pngfix and friends); the compiler finds
      # Debian's mingw zlib by itself.
      ./configure --host=$triple CC=$triple-gcc-posix --enable-static --disable-shared \
        --prefix="$prefix" CFLAGS="-O2" >> "$log" 2>&1
      make -j"$jobs" libpng16.la >> "$log" 2>&1
      cp .libs/libpng16.a "$prefix/lib/"
      cp png.h pngconf.h pnglibconf.h "$prefix/include/"
      write_pc libpng "${version%%-*}" "" "-lpng16 -lz"
      ;;
    googletest)
      cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF \
        -DVEXILUNE_WIN_DEPS="$prefix" >> "$log" 2>&1
      cmake --build build -j"$jobs" >> "$log" 2>&1
      cmake --install build >> "$log" 2>&1
      ;;
  esac
}

for pinned in "${packages[@]}"; do
  package="${pinned%%=*}"
  version="${pinned#*=}"
  stamp="$pinned $compiler $recipe"
  if [ -f "$deps/stamps/$package" ] && [ "$(cat "$deps/stamps/$package")" = "$stamp" ]; then
    continue
  fi
  echo "win-deps: building $package $version for Windows (cached in $deps)"
  work="$deps/src/$package"
  rm -rf "$work"
  mkdir -p "$work"
  start=$SECONDS
  "$here/debian-source.sh" "$deps/apt" fetch "$pinned" "$work"
  tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)"
  log="$work.log"
  : > "$log"
  if ! (build "$package" "$version" "$tree" "$log"); then
    tail -30 "$log" >&2
    echo "win-deps: building $package failed (the whole log: $log)" >&2
    exit 1
  fi
  rm -rf "$work"
  echo "$stamp" > "$deps/stamps/$package"
  echo "win-deps: $package took $((SECONDS - start)) s"
done
