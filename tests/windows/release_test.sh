#!/usr/bin/env bash
# The Windows release zip: exactly the two programs, the data files and the
# two texts in one folder, vexilune.nfo in code page 437 within 80 columns
# (its box drawing read back as the source has it) and file_id.diz within
# 45 columns and 10 lines.
#   release_test.sh   (after windows.sh has built the programs)
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/release.sh windows
zip=dist/vexilune-windows.zip
members=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
expected="vexilune/ vexilune/file_id.diz vexilune/vexilune-capture.exe vexilune/vexilune.exe vexilune/vexilune.fnt vexilune/vexilune.mod vexilune/vexilune.nfo "
[ "$members" = "$expected" ] || { echo "FAIL: the zip holds: $members"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$zip" -d "$scratch"
cmp "$scratch/vexilune/vexilune.mod" assets/vexilune.mod
python3 - "$scratch/vexilune" docs/release <<'PY'
import sys
unpacked, sources = sys.argv[1], sys.argv[2]
for name, columns, most_lines in (("vexilune.nfo", 80, None), ("file_id.diz", 45, 10)):
    raw = open(f"{unpacked}/{name}", "rb").read()
    assert raw.endswith(b"\r\n") and raw.count(b"\n") == raw.count(b"\r\n"), f"{name}: not CR LF lines"
    text = raw.decode("cp437")
    source = open(f"{sources}/{name}.txt", encoding="utf-8").read()
    assert text.replace("\r\n", "\n") == source, f"{name}: does not read back as its source in code page 437"
    lines = text.split("\r\n")[:-1]
    widest = max(len(line) for line in lines)
    assert widest <= columns, f"{name}: a line of {widest} columns"
    assert most_lines is None or len(lines) <= most_lines, f"{name}: {len(lines)} lines"
    assert any(c in text for c in "═║╔▄█░"), f"{name}: no box drawing"
    print(f"{name}: {len(lines)} lines, widest {widest} columns, {len(raw)} bytes of CP437")
PY
echo "PASS: $zip ($(du -h "$zip" | cut -f1)): $members"
