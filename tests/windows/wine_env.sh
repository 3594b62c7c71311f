# Sourced by the Windows tests: wine in a private prefix, quiet, with one
# persistent wineserver that every wine process of the run talks to (many
# wine processes starting their own servers at once sometimes fail or
# hang). start_wineserver, then stop_wineserver at the end. The server
# and wine's services get a private X server of their own (Xvfb on a free
# display), which every window of the run then opens on: wine's desktop
# process reaches only the display it was started with.
#   WINEPREFIX defaults to build-win/wine in the project.

wine_env_project="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$wine_env_project/build-win/wine}"
export WINEDEBUG=-all
# No Mono or Gecko prompts, and no "ALSA lib" lines from wine's ALSA driver.
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"
export WINEARCH=win64
wine_program="$(command -v wine64 || command -v wine)"

start_wineserver() {
  mkdir -p "$WINEPREFIX"
  local display_file="$WINEPREFIX/../xvfb.display"
  rm -f "$display_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" \
    >"$WINEPREFIX/../xvfb.log" 2>&1 &
  wine_xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
  done
  [ -s "$display_file" ] || { cat "$WINEPREFIX/../xvfb.log" >&2; echo "wine: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$display_file")"
  # Tells the tests run from here that the server and the display are up.
  export VEXILUNE_WINE_XVFB_PID=$wine_xvfb_pid
  wineserver -f -p >"$WINEPREFIX/../wineserver.log" 2>&1 &
  wineserver_pid=$!
  # Creates the prefix the first time, and starts wine's own services now:
  # started by a later program they would inherit its output pipe and keep
  # a reader of it (ctest listing the tests) waiting after the program ended.
  "$wine_program" wineboot --init >"$WINEPREFIX/../wineboot.log" 2>&1 || {
    cat "$WINEPREFIX/../wineboot.log" >&2
    echo "wine: wineboot --init failed" >&2
    return 1
  }
}

# wine's own services (wineboot leaves several) outlive a server that is
# simply killed: the server is first told to end every process of this
# prefix, and only then stopped by its pid.
stop_wineserver() {
  [ -n "${wineserver_pid:-}" ] || return 0
  wineserver -k 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$wineserver_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill "$wineserver_pid" 2>/dev/null || true
  wait "$wineserver_pid" 2>/dev/null || true
  wineserver_pid=
  kill "$wine_xvfb_pid" 2>/dev/null || true
  wait "$wine_xvfb_pid" 2>/dev/null || true
  unset VEXILUNE_WINE_XVFB_PID
}

# For a test run alone: its own wineserver and X server, stopped with its
# scratch folder at the end. Run from windows.sh they are already up.
start_wineserver_unless_shared() {
  [ -z "${VEXILUNE_WINE_XVFB_PID:-}" ] || return 0
  start_wineserver || exit 1
  trap 'stop_wineserver; cleanup' EXIT
}
