#!/usr/bin/env bash
# The build scripts' lock (scripts/build-lock.sh): a second run in the same
# build directory says that another is running and goes on only once the
# first has ended; a script run by the holder goes on under its lock; a
# program started after drop_build_locks (the show after run.sh's build)
# does not keep the lock.
set -euo pipefail
lock_script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/build-lock.sh"
scratch="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$scratch"' EXIT
dir="$scratch/build dir"
fail() { echo "FAIL: $1"; exit 1; }
# Polls the shell condition $2 every 0.05 s for up to $1 seconds.
poll() {
  local i
  for ((i = 0; i < $1 * 20; i++)); do eval "$2" && return 0; sleep 0.05; done
  return 1
}

# The first holds the lock until told to end (a line on its FIFO).
mkfifo "$scratch/go"
bash -c 'source "$1"; hold_build_lock "$2" first; echo held > "$3/first"; read -r < "$3/go"; echo ended >> "$3/first"' \
  _ "$lock_script" "$dir" "$scratch" &
pids+=($!)
poll 10 '[ -s "$scratch/first" ]' || fail "the first run never took the lock"
bash -c 'source "$1"; hold_build_lock "$2" second; echo "second ran after: $(tail -n1 "$3/first")" > "$3/second"' \
  _ "$lock_script" "$dir" "$scratch" 2> "$scratch/second.err" &
second=$!
pids+=($second)
poll 10 'grep -q "another build is running" "$scratch/second.err"' ||
  fail "the second run did not say that another is running: $(cat "$scratch/second.err")"
[ ! -e "$scratch/second" ] || fail "the second run went on while the first held the lock"
echo go > "$scratch/go"
poll 10 '! kill -0 "$second" 2>/dev/null' || fail "the second run still waits after the first ended"
[ "$(cat "$scratch/second")" = "second ran after: ended" ] || fail "second: $(cat "$scratch/second")"
echo "a second run waits, saying: $(cat "$scratch/second.err")"

# A script run by the holder (release.sh runs windows.sh) takes no second lock.
timeout 10 bash -c 'source "$1"; hold_build_lock "$2" outer
  bash -c "source \"\$1\"; hold_build_lock \"\$2\" inner; echo inner ran" _ "$1" "$2"' _ "$lock_script" "$dir" \
  > "$scratch/nested" 2>&1 || fail "a script run under its caller's lock did not go on: $(cat "$scratch/nested")"
grep -qx "inner ran" "$scratch/nested" || fail "nested: $(cat "$scratch/nested")"
! grep -q "another build" "$scratch/nested" || fail "the nested script waited for its own caller"

# The program started after drop_build_locks keeps no lock.
bash -c 'source "$1"; hold_build_lock "$2" run.sh; drop_build_locks; exec sleep 30' _ "$lock_script" "$dir" &
pids+=($!)
poll 10 '[ "$(ps -o comm= -p "${pids[-1]}")" = sleep ]' || fail "the program did not start"
timeout 5 flock -n "$dir/.lock" true || fail "the program started after the build keeps the lock"
echo "PASS: one run at a time in a build directory, nested scripts go on, the started program holds no lock"
