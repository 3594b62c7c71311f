#!/usr/bin/env bash
# Each program is a 64-bit Windows console executable that imports only
# Windows' own DLLs: nothing needs to lie beside it.
#   programs_are_windows.sh EXE...
set -euo pipefail
# The DLLs every Windows 10 has.
system_dlls=" advapi32.dll bcrypt.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll "
system_dlls+="setupapi.dll shell32.dll user32.dll version.dll winmm.dll "
for exe in "$@"; do
  kind=$(file -b "$exe")
  [[ "$kind" == "PE32+ executable (console) x86-64"*"for MS Windows"* ]] ||
    { echo "FAIL: $exe is not a 64-bit Windows console program: $kind"; exit 1; }
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  [ -n "$imports" ] || { echo "FAIL: no imports read from $exe"; exit 1; }
  for dll in $imports; do
    case "$system_dlls" in
      *" $dll "*) ;;
      *) echo "FAIL: $exe needs $dll, which is no Windows system DLL"; exit 1 ;;
    esac
  done
  echo "$(basename "$exe"): PE32+ console x86-64, imports $(echo $imports)"
done
