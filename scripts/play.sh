#!/usr/bin/env bash
# Sets up what is missing, builds the game and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DZELMUR_TESTS=OFF
# The game reads its sounds from the folder it runs in; the build keeps them there.
cd "$root/build"
exec ./zelmur
