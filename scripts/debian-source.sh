#!/usr/bin/env bash
# Debian source packages without touching /etc/apt: apt gets a private
# sources list (deb-src lines made from the machine's own Debian entries:
# same mirror, suites, components and keyring) and a private state
# directory, both under STATE.
#   scripts/debian-source.sh STATE version PACKAGE     prints the newest source version
#   scripts/debian-source.sh STATE fetch PACKAGE=VERSION DIR
#                                                       unpacks that source into DIR
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: scripts/debian-source.sh STATE version PACKAGE | fetch PACKAGE=VERSION DIR" >&2; exit 2; }
state="$1"
action="$2"
mkdir -p "$state/sources.list.d" "$state/lists/partial" "$state/cache/archives/partial"
state="$(cd "$state" && pwd)"

# The deb-src entries, written again whenever the machine's entries change.
write_sources() {
  local out="$state/sources.list.d/debian-src.sources.new"
  : > "$out"
  local list
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    grep -qE '^URIs:.*debian' "$list" || continue
    # Each stanza of type deb becomes a deb-src stanza; others are dropped.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && /URIs:[^\n]*debian/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$list" >> "$out"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\(.*debian.*\)/deb-src \1\2/p' /etc/apt/sources.list \
      > "$state/sources.list.d/debian-src.list.new"
  else
    : > "$state/sources.list.d/debian-src.list.new"
  fi
  if [ ! -s "$out" ] && [ ! -s "$state/sources.list.d/debian-src.list.new" ]; then
    echo "debian-source: no Debian entry in /etc/apt to mirror as deb-src" >&2
    exit 1
  fi
  local changed=0 f
  for f in debian-src.sources debian-src.list; do
    if ! cmp -s "$state/sources.list.d/$f.new" "$state/sources.list.d/$f"; then
      mv "$state/sources.list.d/$f.new" "$state/sources.list.d/$f"
      changed=1
    else
      rm "$state/sources.list.d/$f.new"
    fi
  done
  [ -s "$state/sources.list.d/debian-src.list" ] || rm -f "$state/sources.list.d/debian-src.list"
  [ "$changed" -eq 0 ] || rm -f "$state/updated"
}

apt_options=(
  -o Dir::Etc::SourceList=/dev/null
  -o "Dir::Etc::SourceParts=$state/sources.list.d"
  -o "Dir::State::Lists=$state/lists"
  -o "Dir::Cache=$state/cache"
  -o "Dir::State::status=/var/lib/dpkg/status"
  -o "APT::Sandbox::User=$(id -un)"
  -o Acquire::Languages=none
)

update() {
  apt-get "${apt_options[@]}" update -qq > "$state/update.log" 2>&1 \
    || { cat "$state/update.log" >&2; echo "debian-source: apt-get update failed" >&2; exit 1; }
  touch "$state/updated"
}

write_sources
[ -f "$state/updated" ] || update

case "$action" in
  version)
    package="$3"
    version="$(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | head -1)"
    if [ -z "$version" ]; then
      update
      version="$(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | head -1)"
    fi
    [ -n "$version" ] || { echo "debian-source: apt knows no source package $package" >&2; exit 1; }
    echo "$version"
    ;;
  fetch)
    [ $# -eq 4 ] || { echo "usage: scripts/debian-source.sh STATE fetch PACKAGE=VERSION DIR" >&2; exit 2; }
    mkdir -p "$4"
    if ! (cd "$4" && apt-get "${apt_options[@]}" source -qq "$3" > "$state/source.log" 2>&1); then
      # The lists may be older than the mirror: once more after an update.
      update
      (cd "$4" && apt-get "${apt_options[@]}" source -qq "$3" > "$state/source.log" 2>&1) \
        || { cat "$state/source.log" >&2; echo "debian-source: apt-get source $3 failed" >&2; exit 1; }
    fi
    ;;
  *)
    echo "debian-source: unknown action $action" >&2
    exit 2
    ;;
esac
