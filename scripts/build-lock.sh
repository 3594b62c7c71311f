# Sourced by the build scripts: one run at a time in a build directory.
#   hold_build_lock DIR WHO   takes DIR/.lock (flock), saying so on stderr
#                             and waiting while another run holds it
#   drop_build_locks          closes the locks before a script execs a
#                             program that outlives the build (the show,
#                             the web server)
# A lock is held until the script ends. Scripts run from a holder (release.sh
# runs windows.sh, windows.sh runs release_test.sh) find the directory in
# VEXILUNE_HELD_LOCKS and go on under their caller's lock.
build_lock_fds=()

hold_build_lock() {
  local dir="$1" who="$2" fd
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd -P)"
  case ":${VEXILUNE_HELD_LOCKS:-}:" in *":$dir:"*) return 0 ;; esac
  exec {fd}>>"$dir/.lock"
  if ! flock -n "$fd"; then
    echo "$who: another build is running in $dir; waiting for it to end" >&2
    flock "$fd"
  fi
  build_lock_fds+=("$fd")
  export VEXILUNE_HELD_LOCKS="${VEXILUNE_HELD_LOCKS:-}:$dir"
}

drop_build_locks() {
  local fd
  for fd in "${build_lock_fds[@]}"; do exec {fd}>&-; done
  build_lock_fds=()
}
