#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test headless:
# the unit tests and the soak run under AddressSanitizer and
# UndefinedBehaviorSanitizer, a minute of fuzzing, then the whole suite,
# end-to-end tests included, the release built twice and compared, and last
# the browser build and its tests in Chromium, Firefox and WebKit. Ends with
# the time spent installing, building and testing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

declare -A spent=([install]=0 [build]=0 [tests]=0)
# timed KIND COMMAND...: runs the command and adds its seconds to KIND.
timed() {
    local kind=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    spent[$kind]=$((spent[$kind] + SECONDS - start))
    return "$status"
}
# The times are told however the run ends.
trap 'echo "test.sh times: install ${spent[install]} s, build ${spent[build]} s, tests ${spent[tests]} s"' EXIT

timed install "$root/scripts/install-deps.sh" tests

echo "== sanitizer build: unit tests and soak run"
timed build "$root/scripts/build.sh" "$root/build-sanitize" \
    -DZELMUR_SANITIZE=ON -DZELMUR_TESTS=ON -DZELMUR_BENCH=OFF
timed tests ctest --test-dir "$root/build-sanitize" --output-on-failure -j"$(nproc)" -L 'unit|soak'

echo "== fuzzing input and frames for 60 s (the fuzz target's build included)"
timed tests "$root/scripts/fuzz.sh" 60

echo "== full suite"
# The play command builds into the same folder with the tests switched off.
timed build "$root/scripts/build.sh" "$root/build" -DZELMUR_TESTS=ON -DZELMUR_BENCH=ON
timed tests ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" -LE 'e2e|web'
# The end-to-end tests tell what they measured (sound heard, stderr, CPU), so
# their whole output is shown. Decoy X servers, out of sight as another
# Debian root's are, stand on the displays a test would try first: the
# suite must pass beside them without one client reaching them.
timed tests bash "$root/tests/isolation/with_decoy_displays.sh" \
    ctest --test-dir "$root/build" --output-on-failure -V -L e2e

echo "== the release, made twice from the commit checked out: the same bytes?"
timed tests bash "$root/tests/release/test_reproducible.sh"

if [[ ${ZELMUR_BROWSER_TESTS:-1} == 0 ]]; then
    echo "== the browser build and the browser tests: skipped (ZELMUR_BROWSER_TESTS=0)"
    exit 0
fi
echo "== the browser build and the browser tests"
# The web build brings emscripten; with ZELMUR_WEB_TESTS it also makes the
# page that draws recorded frames for the picture test (build-web/test-www).
timed build env ZELMUR_WEB_TESTS=ON bash "$root/scripts/web.sh" --build-only
# The page's own scripts (input, sound, layout) under node's test runner.
timed tests ctest --test-dir "$root/build-web" --output-on-failure
# Like the end-to-end tests, the browser tests tell what they measured; the
# decoys stand beside them too.
timed tests bash "$root/tests/isolation/with_decoy_displays.sh" \
    ctest --test-dir "$root/build" --output-on-failure --no-tests=error -V -L web
