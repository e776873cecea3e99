#!/usr/bin/env bash
# Runs the tests as the test command does, several times in a row while
# stress-ng keeps cores busy: a test that only a busy machine fails shows here.
# Each run is the unit stage (the game's build's unit tests, soak run,
# replay checker, scores server and determinism tests, all at once as the
# test command runs them, the same under the sanitizers where build-sanitize/
# is there, and the page's scripts under node), then the end-to-end and
# browser suites side by side.
#   suites_under_load.sh [--units | --suites] [RUNS] [CTEST-ARGUMENTS...]
#       (3 runs unless told; --units or --suites runs that stage alone;
#       CTEST-ARGUMENTS, such as -R NAME, go to every stage)
# ZELMUR_LOAD_CPUS: how many cores stress-ng keeps busy (every core unless told).
# Needs the game's build (build/) and, for the browser suite, the browser
# build (build-web/), as scripts/test.sh leaves them, and stress-ng. Ends
# with each run's failures.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stages='units suites'
case ${1:-} in
    --units) stages=units; shift ;;
    --suites) stages=suites; shift ;;
esac
runs=${1:-3}
[[ $# -gt 0 ]] && shift
command -v stress-ng >/dev/null || { echo "suites_under_load.sh needs stress-ng" >&2; exit 1; }

stress-ng --cpu "${ZELMUR_LOAD_CPUS:-$(nproc)}" --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT

# The unit stage as scripts/test.sh runs it: every test of each build at once.
units() {
    local status=0
    if [[ -d $root/build-sanitize ]]; then
        ctest --test-dir "$root/build-sanitize" --output-on-failure -j"$(nproc)" -L 'unit|soak|checker|scores' "$@" ||
            status=1
    fi
    ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" -LE 'e2e|web' "$@" || status=1
    # The page's scripts under node.
    if [[ -f $root/build-web/CTestTestfile.cmake ]]; then
        ctest --test-dir "$root/build-web" --output-on-failure "$@" || status=1
    fi
    return "$status"
}

suites() {
    bash "$root/tests/isolation/with_decoy_displays.sh" \
        ctest --test-dir "$root/build" --output-on-failure -V -j"${ZELMUR_TEST_JOBS:-4}" -L 'e2e|web' "$@"
}

logs=$(mktemp -d)
status=0
for run in $(seq 1 "$runs"); do
    for stage in $stages; do
        log=$logs/run-$run-$stage.log
        start=$SECONDS
        "$stage" "$@" >"$log" 2>&1 || status=1
        echo "run $run, $stage: $((SECONDS - start)) s, $(grep -cE '^ *[0-9]+/[0-9]+ Test .* Passed' "$log") passed;" \
            "failed: $(grep -E '^ *[0-9]+/[0-9]+ Test .*\*\*\*' "$log" | awk '{ print $4 }' | paste -sd' ')"
        grep -E '^([0-9]+: )?FAIL' "$log" | sed 's/^/    /'
    done
done
echo "logs in $logs"
exit "$status"
