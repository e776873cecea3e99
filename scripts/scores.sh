#!/usr/bin/env bash
# Builds the page and the scores server, and serves both on one origin:
#   scores.sh [OPTION]...   installs what is missing, builds the page into
#                           build-web/www/ and zelmur-scores into build-scores/,
#                           and serves them on http://localhost:8081/ (PORT
#                           overrides) until stopped, with the board in
#                           build-scores/zelmur-scores.sqlite
# OPTIONs go to zelmur-scores as they are: --database postgresql://… keeps
# the board in PostgreSQL instead (see README.md, "A board of best games").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-scores
port=${PORT:-8081}

"$root/scripts/install-deps.sh" scores
ZELMUR_WEB_SERVE=0 "$root/scripts/web.sh"
# The server alone: the rules and the replay checker, without the desktop
# game, its tests or its benchmark.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMUR_SCORES=ON \
    -DZELMUR_DESKTOP=OFF -DZELMUR_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zelmur-scores
cd "$build"
exec ./zelmur-scores --host 127.0.0.1 --port "$port" --www "$root/build-web/www" "$@"
