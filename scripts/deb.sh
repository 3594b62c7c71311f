#!/usr/bin/env bash
# Builds the Debian package dist/vexilune_<version>_amd64.deb from this
# checkout: the show built for Linux (build-deb/), the data files, the launcher and the files in packaging/, the icons
# in assets/icons/. The version is the one in VERSION; every date and file
# time in the package is the last commit's, so the same commit gives the
# same package.
#   scripts/deb.sh [OUT_DIR]   (dist/ by default; prints the package's path)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
out="${1:-$root/dist}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
version="$(tr -d '[:space:]' < VERSION)"
[[ "$version" =~ ^[0-9][0-9A-Za-z.+~]*$ ]] || { echo "deb.sh: VERSION holds no version: '$version'" >&2; exit 1; }
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
rfc_date="$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
iso_date="$(date -u +%F -d "@$SOURCE_DATE_EPOCH")"
appstream_id="$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' packaging/vexilune.metainfo.xml)"
screenshot=https://kravent.example/vexilune/screenshot.png

# The program as the tarball's (Release, the program alone), with Debian's
# hardening flags on top, in a build directory of its own.
mkdir -p build-deb
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { echo "$(dpkg-buildflags --get "$1") $(dpkg-buildflags --get CPPFLAGS)"; }
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXILUNE_SHOW_ONLY=ON \
  -DCMAKE_C_FLAGS="$(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  ${VEXILUNE_WERROR:+-DVEXILUNE_WERROR=$VEXILUNE_WERROR} > build-deb/build.log 2>&1 ||
  { cat build-deb/build.log >&2; exit 1; }
cmake --build build-deb >> build-deb/build.log 2>&1 || { cat build-deb/build.log >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
umask 022
tree="$scratch/vexilune"
fill() { sed -e "s|@VERSION@|$version|g" -e "s|@DATE@|$1|g" -e "s|@SCREENSHOT@|$screenshot|g" "$2"; }

install -D -m 755 build-deb/vexilune "$tree/usr/libexec/vexilune/vexilune"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$tree/usr/libexec/vexilune/vexilune"
mkdir -p "$tree/usr/games"
fill "$iso_date" packaging/vexilune.sh > "$tree/usr/games/vexilune"
chmod 755 "$tree/usr/games/vexilune"
install -D -m 644 -t "$tree/usr/share/vexilune" assets/vexilune.mod assets/vexilune.fnt
install -D -m 644 packaging/vexilune.desktop "$tree/usr/share/applications/vexilune.desktop"
for size in 32 64 128 256; do
  install -D -m 644 "assets/icons/vexilune-$size.png" \
    "$tree/usr/share/icons/hicolor/${size}x${size}/apps/vexilune.png"
done
mkdir -p "$tree/usr/share/metainfo" "$tree/usr/share/man/man6" "$tree/usr/share/doc/vexilune"
fill "$iso_date" packaging/vexilune.metainfo.xml > "$tree/usr/share/metainfo/$appstream_id.metainfo.xml"
fill "$iso_date" packaging/vexilune.6 | gzip -9n > "$tree/usr/share/man/man6/vexilune.6.gz"
install -m 644 packaging/copyright "$tree/usr/share/doc/vexilune/copyright"
fill "$rfc_date" packaging/changelog | gzip -9n > "$tree/usr/share/doc/vexilune/changelog.gz"

# Depends: what the program's libraries need, from their shlibs and symbols
# files; dpkg-shlibdeps reads the package's name from a debian/control.
mkdir -p "$scratch/src/debian"
printf 'Source: vexilune\n\nPackage: vexilune\nArchitecture: amd64\n' > "$scratch/src/debian/control"
depends="$(cd "$scratch/src" && dpkg-shlibdeps -O -e "$tree/usr/libexec/vexilune/vexilune" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
[ -n "$depends" ] || { echo "deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$tree/DEBIAN"
(cd "$tree" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$tree/DEBIAN/md5sums"
chmod 644 "$tree/DEBIAN/md5sums"
size="$(du -sk --apparent-size --exclude=DEBIAN "$tree" | cut -f1)"
sed -e "s|@VERSION@|$version|" -e "s|@SIZE@|$size|" -e "s|@DEPENDS@|$depends|" packaging/control > "$tree/DEBIAN/control"
find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

deb="$out/vexilune_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" > /dev/null
echo "$deb"
