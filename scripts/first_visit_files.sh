#!/usr/bin/env bash
# Lists, one a line, the files of a built web folder that a first visit
# downloads before the sounds and the icons: the page, its style and
# scripts, the WebAssembly and the manifest.
#   first_visit_files.sh WWW
set -euo pipefail
www=${1:?usage: first_visit_files.sh WWW}
printf '%s\n' "$www"/index.html "$www"/*.js "$www"/*.css "$www"/zelmur.wasm "$www"/manifest.webmanifest
