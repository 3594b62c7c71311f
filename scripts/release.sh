#!/usr/bin/env bash
# Makes the release in dist/: vexilune-windows.zip (the two .exe built by
# windows.sh, the data files, vexilune.nfo and file_id.diz in code page
# 437), vexilune-linux-x86_64.tar.gz (the program built for Linux, the data
# files and the same texts) and vexilune-web.zip (the page's folder, ready
# for any static host), and vexilune_<version>_amd64.deb (scripts/deb.sh).
#   scripts/release.sh [windows|linux|web|deb]...   (all four by default)
# Every part is built again for each release (each build reuses only what
# its build system finds up to date with the sources and the flags), so an
# archive never holds an older program than the tree. One release at a time
# in a clone: a second waits for the first.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(windows linux web deb)
dist="$root/dist"
source scripts/build-lock.sh
hold_build_lock "$dist" release.sh
scripts/install-deps.sh release
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

# The texts, written in UTF-8 in docs/release/, as the scene reads them:
# code page 437, CR LF.
texts() {
  local to="$1"
  iconv -f UTF-8 -t CP437 docs/release/vexilune.nfo.txt | sed 's/$/\r/' > "$to/vexilune.nfo"
  iconv -f UTF-8 -t CP437 docs/release/file_id.diz.txt | sed 's/$/\r/' > "$to/file_id.diz"
}

for part in "${parts[@]}"; do
  case "$part" in
    windows)
      ./windows.sh > /dev/null
      mkdir -p "$stage/windows/vexilune"
      cp build-win/vexilune.exe build-win/vexilune-capture.exe assets/vexilune.mod assets/vexilune.fnt \
        "$stage/windows/vexilune/"
      x86_64-w64-mingw32-strip "$stage/windows/vexilune/"*.exe
      texts "$stage/windows/vexilune"
      rm -f "$dist/vexilune-windows.zip"
      (cd "$stage/windows" && zip -qrX "$dist/vexilune-windows.zip" vexilune)
      ;;
    linux)
      scripts/install-deps.sh show
      hold_build_lock build-release release.sh
      cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXILUNE_SHOW_ONLY=ON > /dev/null
      cmake --build build-release > /dev/null
      mkdir -p "$stage/linux/vexilune"
      cp build-release/vexilune assets/vexilune.mod assets/vexilune.fnt "$stage/linux/vexilune/"
      strip "$stage/linux/vexilune/vexilune"
      texts "$stage/linux/vexilune"
      # What it needs and how to start it, in UTF-8 for a Linux terminal.
      cp docs/release/README.txt "$stage/linux/vexilune/"
      tar -C "$stage/linux" --owner=0 --group=0 -czf "$dist/vexilune-linux-x86_64.tar.gz" vexilune
      ;;
    web)
      ./web.sh --build > /dev/null
      rm -f "$dist/vexilune-web.zip"
      cp -r build-web/site "$stage/vexilune-web"
      (cd "$stage" && zip -qrX "$dist/vexilune-web.zip" vexilune-web)
      ;;
    deb) scripts/deb.sh "$dist" > /dev/null ;;
    *) echo "usage: scripts/release.sh [windows|linux|web|deb]..." >&2; exit 2 ;;
  esac
done
for f in "$dist"/*; do echo "release: $(basename "$f") $(du -h "$f" | cut -f1)"; done
if commit="$(git rev-parse --short HEAD 2>/dev/null)"; then
  git diff --quiet HEAD -- 2>/dev/null || commit="$commit with uncommitted changes"
  echo "release: built from commit $commit"
fi
