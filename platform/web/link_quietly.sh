#!/usr/bin/env bash
# Runs the page's link, leaving out Asyncify's note for each libxmp function
# the link dropped as unused: the list of functions it leaves alone is all of
# libxmp's, and a hundred and more such lines would hide a real warning.
set -o pipefail
"$@" 2> >(grep -v "Asyncify removelist contained a non-existing function name" >&2)
