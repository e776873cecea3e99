#!/usr/bin/env bash
# Runs the end-to-end and browser suites side by side, as the test command
# does, several times in a row while stress-ng keeps every core busy: a test
# that only a busy machine fails shows here.
#   suites_under_load.sh [RUNS] [CTEST-ARGUMENTS...]   (3 runs unless told)
# Needs the game's build (build/) and the browser build (build-web/), as
# scripts/test.sh leaves them, and stress-ng. Ends with each run's failures.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
[[ $# -gt 0 ]] && shift
command -v stress-ng >/dev/null || { echo "suites_under_load.sh needs stress-ng" >&2; exit 1; }

stress-ng --cpu "$(nproc)" --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT

logs=$(mktemp -d)
status=0
for run in $(seq 1 "$runs"); do
    start=$SECONDS
    bash "$root/tests/isolation/with_decoy_displays.sh" \
        ctest --test-dir "$root/build" --output-on-failure -V -j"${ZELMUR_TEST_JOBS:-4}" -L 'e2e|web' "$@" \
        >"$logs/run-$run.log" 2>&1 || status=1
    echo "run $run: $((SECONDS - start)) s, $(grep -cE '^ *[0-9]+/[0-9]+ Test .* Passed' "$logs/run-$run.log") passed;" \
        "failed: $(grep -E '^ *[0-9]+/[0-9]+ Test .*\*\*\*' "$logs/run-$run.log" | awk '{ print $4 }' | paste -sd' ')"
    grep -E '^[0-9]+: FAIL' "$logs/run-$run.log" | sed 's/^/    /'
done
echo "logs in $logs"
exit "$status"
