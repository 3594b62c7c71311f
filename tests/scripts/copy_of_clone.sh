# Sourced by the script tests: copy_of_clone DIR copies the clone's files as
# they are (tracked and new, not ignored) to DIR, makes them one commit
# there, and links the web and Windows builds' dependency caches when the
# clone has them (they are built once per machine; the builds read them).
copy_of_clone() {
  local to="$1" project
  project="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  mkdir -p "$to"
  (cd "$project" && git ls-files -z -co --exclude-standard) |
    (cd "$project" && xargs -0 cp -a --parents -t "$to")
  (cd "$to" && git init -q && git add -A && git -c user.name=test -c user.email=test@localhost commit -qm copy) ||
    return 1
  local deps
  for deps in build-web/deps build-win/deps; do
    if [ -d "$project/$deps" ]; then
      mkdir -p "$to/$(dirname "$deps")"
      ln -s "$(cd "$project/$deps" && pwd)" "$to/$deps"
    fi
  done
}
