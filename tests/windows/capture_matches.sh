#!/usr/bin/env bash
# The capture built for Windows, under wine, against the native capture: for
# one seed, the per-frame log and the WAV of the whole show must be
# byte-identical.
#   capture_matches.sh NATIVE_CAPTURE WINDOWS_CAPTURE_EXE ASSETS_DIR
set -euo pipefail
windows="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine_env.sh"
source "$here/../capture/matches_native.sh" "$1" "$3"
capture_matches_native windows "$wine_program" "$windows"
