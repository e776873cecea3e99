#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test headless:
# the unit tests and the soak run under AddressSanitizer and
# UndefinedBehaviorSanitizer, a minute of fuzzing, then the whole suite,
# end-to-end tests included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

echo "== sanitizer build: unit tests and soak run"
"$root/scripts/build.sh" "$root/build-sanitize" -DZELMUR_SANITIZE=ON -DZELMUR_BENCH=OFF
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$(nproc)" -L 'unit|soak')

echo "== fuzzing input and frames for 60 s"
"$root/scripts/fuzz.sh" 60

echo "== full suite"
"$root/scripts/build.sh" "$root/build"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)"
