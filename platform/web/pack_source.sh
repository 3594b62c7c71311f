#!/usr/bin/env bash
# Packs the source the page's credits link to, as vexilune/ in a tar.gz: the
# committed tree when the source is a git checkout of its own, otherwise the
# files it holds (an export, or this archive unpacked), without the build,
# run and release folders that the set-up commands make in it.
#   pack_source.sh SOURCE_DIR OUTPUT
set -euo pipefail
source_dir="$(cd "$1" && pwd -P)"
output="$2"
top="$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null || true)"
if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$source_dir" ]; then
  exec git -C "$source_dir" archive --format=tar.gz --prefix=vexilune/ -o "$output" HEAD
fi
tar -C "$source_dir" --exclude-vcs --exclude='./build*' --exclude=./run --exclude=./dist \
  --exclude=./node_modules --sort=name --owner=0 --group=0 --numeric-owner \
  --transform='s,^\./,vexilune/,' -cf - . | gzip -n > "$output.tmp"
mv "$output.tmp" "$output"
