#!/usr/bin/env bash
# The build scripts in a clone whose path holds a space, and a release after
# a change to the show: ./run.sh --build, ./web.sh --build and
# scripts/release.sh (all three archives) pass there; the goodbye line is
# then changed in the source and a second release carries the new line in
# every archive (the Linux program, the Windows program, the page's wasm).
#   path_with_space.sh   (slow: three builds and a release, twice)
set -euo pipefail
. "$(dirname "$0")/copy_of_clone.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
clone="$scratch/a clone with spaces"
copy_of_clone "$clone"
cd "$clone"
fail() { echo "FAIL: $1"; exit 1; }

./run.sh --build > "$scratch/run.out" 2>&1 || { cat "$scratch/run.out"; fail "run.sh --build"; }
[ -x build/vexilune ] && [ -f run/vexilune.mod ] || fail "run.sh --build left no program or no run/"
echo "run.sh --build: passed"
./web.sh --build > "$scratch/web.out" 2>&1 || { cat "$scratch/web.out"; fail "web.sh --build"; }
echo "web.sh --build: passed"

# Whether every archive's program holds `text`: 0 when all do, else the
# names of those that do not.
holds() {
  local text="$1" missing=""
  rm -rf "$scratch/unpacked"
  mkdir -p "$scratch/unpacked/linux" "$scratch/unpacked/windows" "$scratch/unpacked/web"
  tar -C "$scratch/unpacked/linux" -xzf dist/vexilune-linux-x86_64.tar.gz
  unzip -q dist/vexilune-windows.zip -d "$scratch/unpacked/windows"
  unzip -q dist/vexilune-web.zip -d "$scratch/unpacked/web"
  grep -qaF "$text" "$scratch/unpacked/linux/vexilune/vexilune" || missing+=" linux"
  grep -qaF "$text" "$scratch/unpacked/windows/vexilune/vexilune.exe" || missing+=" windows"
  grep -qaF "$text" "$scratch/unpacked/web/vexilune-web/vexilune.wasm" || missing+=" web"
  echo "${missing:-all}"
}
scripts/release.sh > "$scratch/release.out" 2>&1 || { cat "$scratch/release.out"; fail "release.sh"; }
[ "$(holds 'brak rules.')" = all ] || fail "the first release's archives without the goodbye line:$(holds 'brak rules.')"
echo "release.sh: passed ($(grep -c '^release: vexilune' "$scratch/release.out") archives)"

grep -q '"brak rules."' demo/startup.cpp || fail "demo/startup.cpp no longer writes the goodbye line"
sed -i 's/"brak rules\."/"brak rules, changed."/' demo/startup.cpp
git -c user.name=test -c user.email=test@localhost commit -qam "a change to the show"
scripts/release.sh > "$scratch/release.out" 2>&1 || { cat "$scratch/release.out"; fail "the second release.sh"; }
[ "$(holds 'brak rules, changed.')" = all ] ||
  fail "archives of the release after the change without it:$(holds 'brak rules, changed.')"
echo "PASS: run.sh, web.sh and release.sh from '$clone'; the release after a change carries it in every archive"
