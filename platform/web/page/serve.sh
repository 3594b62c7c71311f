#!/bin/sh
# Serves this folder on http://127.0.0.1:8080/ (PORT=… for another port) and
# opens the page in the browser: opened straight from the disk, the browser
# refuses the page its files. Needs python3. Ctrl+C stops it.
cd "$(dirname "$0")" || exit 1
port="${PORT:-8080}"
url="http://127.0.0.1:$port/"
if ! command -v python3 > /dev/null; then
  echo "serve.sh needs python3 to serve the page (any web server serving this folder will do)." >&2
  exit 1
fi
echo "Serving the show on $url (Ctrl+C stops)"
# The browser opens a moment after the server has started.
(sleep 1; xdg-open "$url" || open "$url") > /dev/null 2>&1 &
exec python3 -m http.server "$port" --bind 127.0.0.1
