#!/usr/bin/env bash
# Sets up what is missing, builds only the game (no tests, no benchmark) and
# starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" game
"$root/scripts/build.sh" "$root/build" -DZELMUR_TESTS=OFF -DZELMUR_BENCH=OFF
# The game reads its sounds from the folder it runs in; the build keeps them there.
cd "$root/build"
exec ./zelmur
