#!/usr/bin/env bash
# Checks that the lines a change touches follow .clang-format: the lines
# changed since the merge base with main (or origin/main), or, on main itself
# or a clone with no such branch, the last commit's. The rest of the tree is
# left as it is. Prints clang-format's diff and fails when it has one.
#   scripts/format-check.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
head=$(git rev-parse HEAD)
base=${1:-}
if [ -z "$base" ]; then
  for branch in main origin/main; do
    candidate=$(git merge-base HEAD "$branch" 2>/dev/null) || continue
    [ "$candidate" != "$head" ] && base=$candidate && break
  done
fi
if [ -z "$base" ]; then
  base=$(git rev-parse -q --verify HEAD~1) || { echo "format-check: no earlier commit to compare with"; exit 0; }
fi
diff=$(git clang-format --diff --extensions c,cc,cpp,h "$base" 2>&1) || true
case "$diff" in
  "" | "no modified files to format" | "clang-format did not modify any files")
    echo "format-check: the lines changed since $(git rev-parse --short "$base") follow .clang-format" ;;
  *)
    echo "$diff"
    echo "format-check: the lines above, changed since $(git rev-parse --short "$base"), do not follow .clang-format" >&2
    exit 1 ;;
esac
