#!/usr/bin/env bash
# Builds the game for the browser and serves it:
#   web.sh               installs what is missing, builds into build-web/ and
#                        serves build-web/www/ on http://localhost:8080/
#                        (PORT overrides) until stopped
#   web.sh --build-only  the same without serving (or ZELMUR_WEB_SERVE=0)
#   ZELMUR_WEB_TESTS=ON  also builds the page the browser tests draw recorded
#                        frames with, into build-web/test-www/
# What is missing is installed by scripts/install-deps.sh web: only the
# missing packages, without recommendations, as root or through sudo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-web
port=${PORT:-8080}
serve=${ZELMUR_WEB_SERVE:-1}

for arg in "$@"; do
    case $arg in
        --build-only) serve=0 ;;
        *)
            echo "usage: web.sh [--build-only]" >&2
            exit 2
            ;;
    esac
done

"$root/scripts/install-deps.sh" web

# Debian's emscripten runs its JavaScript tools with node and finds Debian's
# node modules (acorn) here, whichever node comes first on the PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Sized for the download: -Os, no debug information.
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DZELMUR_WEB_TESTS="${ZELMUR_WEB_TESTS:-OFF}" >/dev/null
# Where emscripten ships without its C and C++ libraries built (Debian
# testing), its first build makes them, once, in a few minutes.
cmake --build "$build" -j"$(nproc)"
# What a first visit downloads before the sounds and icons, as it lies and
# as a host that compresses sends it.
sizes=$("$root/scripts/first_visit_files.sh" "$build/www" | while read -r file; do
    echo "$(wc -c <"$file") $(gzip -9c "$file" | wc -c)"
done | awk '{ raw += $1; packed += $2 } END { printf "%d bytes, %d gzip-compressed", raw, packed }')
echo "Built the browser's game in $build/www (page, scripts and WebAssembly: $sizes)"

((serve)) || exit 0
echo "Serving it on http://localhost:$port/ (Ctrl+C stops)"
cd "$build/www"
# A plain static server; WebAssembly must go out as application/wasm for the
# browser to compile it while it downloads.
exec python3 -c '
import http.server, sys
port = int(sys.argv[1])
handler = http.server.SimpleHTTPRequestHandler
handler.extensions_map.update({".wasm": "application/wasm", ".js": "text/javascript",
                               ".ogg": "audio/ogg", ".svg": "image/svg+xml",
                               ".webmanifest": "application/manifest+json"})
try:
    server = http.server.ThreadingHTTPServer(("localhost", port), handler)
except OSError as error:
    sys.exit(f"Cannot serve on port {port} ({error.strerror}): set PORT to another one.")
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
' "$port"
