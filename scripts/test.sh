#!/usr/bin/env bash
# Sets up what is missing, builds and runs the tests headless, and ends with
# the time each stage took and the slowest tests:
#   test.sh                  everything: the unit tests and the soak run under
#                            AddressSanitizer and UndefinedBehaviorSanitizer,
#                            a minute of fuzzing, the end-to-end tests, the
#                            release made twice and compared, the page's
#                            scripts under node and the page in Chromium,
#                            Firefox and WebKit
#   test.sh --release-checks what one Debian release can change beside another
#                            release's whole run (its compilers, SFML,
#                            emscripten, node, browsers and packaging tools):
#                            the same, but the unit tests and the soak run
#                            only in the game's build, and without fuzzing and
#                            the release made twice: the faults that the
#                            sanitizers and the fuzzer find are the game's own,
#                            the same on every release
#   --browsers LIST          the engines that play the page, of chromium,
#                            firefox and webkit (comma-separated; all three
#                            unless told; "none" for none); ENGINE:core plays
#                            only the page's core tests in that engine: its
#                            load, picture, input and sound
# ZELMUR_BROWSER_TESTS=0 leaves the browser build and the page's tests out.
# ZELMUR_TEST_JOBS sets how many end-to-end and browser tests run at once.
# ZELMUR_SUITES_LOCK=FILE: the machine is shared with other runs (CI's roots
# side by side); the end-to-end and browser tests wait for the lock on FILE,
# and every other stage runs at a lower priority.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n ${ZELMUR_SUITES_LOCK:-} && -z ${ZELMUR_LOWERED:-} ]]; then
    ZELMUR_LOWERED=1 exec nice -n 10 bash "$0" "$@"
fi

scope=all
browsers=chromium,firefox,webkit
while [[ $# -gt 0 ]]; do
    case $1 in
        --release-checks) scope=release ;;
        --browsers)
            [[ $# -ge 2 ]] || { echo "test.sh: --browsers needs a list" >&2; exit 2; }
            browsers=$2
            shift
            ;;
        *)
            echo "usage: test.sh [--release-checks] [--browsers chromium,firefox,webkit[:core]|none]" >&2
            exit 2
            ;;
    esac
    shift
done
web=1
if [[ ${ZELMUR_BROWSER_TESTS:-1} == 0 ]]; then
    web=0
    browsers=none
fi
# The engines named, without their ":core".
engines=$(sed 's/:core//g' <<<"$browsers")
install_options=(--browsers "$engines")
[[ $scope == release ]] && install_options+=(--release-checks)

declare -A spent=([install]=0 [build]=0 [tests]=0 [wait]=0)
suites_stage='end-to-end and browser tests'
stages=()
scratch=$(mktemp -d)
source "$root/scripts/cpu_time.sh"
# timed KIND NAME COMMAND...: runs the command, adds its seconds to KIND and
# notes them and its CPU time for the summary under NAME.
timed() {
    local kind=$1 name=$2 start=$SECONDS cpu before status=0
    shift 2
    cpu_seconds
    before=$cpu
    "$@" || status=$?
    cpu_seconds
    spent[$kind]=$((spent[$kind] + SECONDS - start))
    stages+=("$name $((SECONDS - start)) s (CPU $((cpu - before)) s)")
    # A stage of tests that fails lets the others run; the run fails at its end.
    if [[ $kind == tests && $status != 0 ]]; then
        failed+=("$name")
        return 0
    fi
    return "$status"
}
failed=()

# Every test's time, as CTest and the scripts report it, for the slowest five.
times_file=$scratch/test-times
again_file=$scratch/run-again
# ctest_timed COMMAND...: a command that runs CTest, its lines passed
# through, and the time of each test noted.
ctest_timed() {
    local output status=0
    output=$scratch/ctest-output
    "$@" | tee "$output" || status=$?
    sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.*[ *]*[A-Za-z ]+[ ]+([0-9.]+) sec$/\2 \1/p' \
        "$output" >>"$times_file"
    # The browser tests that WebKit's web process ended under, and so ran
    # again (tests/web/lib/lost_web_process.mjs), named from their numbers.
    local number
    for number in $(sed -nE "s/^([0-9]+): +WebKit's web process ended during the run.*/\1/p" "$output"); do
        sed -nE "s/^ *[0-9]+\/[0-9]+ Test +#$number: ([^ ]+) .*/\1/p" "$output"
    done >>"$again_file"
    return "$status"
}
# script_timed NAME COMMAND...: a test that is a script of its own, timed.
script_timed() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    echo "$((SECONDS - start)) $name" >>"$times_file"
    return "$status"
}
summary() {
    # An install still running when a build failed is let finish.
    [[ -z ${tools_install:-} ]] || wait "$tools_install" 2>/dev/null || true
    echo "test.sh stages: $(IFS=';'; echo "${stages[*]}" | sed 's/;/, /g')"
    echo "test.sh slowest tests: $(sort -rn "$times_file" | head -n 5 | awk '{ printf "%s%s %.0f s", sep, $2, $1; sep = ", " }')"
    [[ ! -s $again_file ]] ||
        echo "test.sh run again, WebKit's web process having ended under them: $(sort "$again_file" | paste -sd, - | sed 's/,/, /g')"
    local cpu
    cpu_seconds
    local waited=''
    ((spent[wait] == 0)) || waited=", waiting for other roots ${spent[wait]} s"
    echo "test.sh times: install ${spent[install]} s, build ${spent[build]} s, tests ${spent[tests]} s$waited, CPU $cpu s in all"
    rm -rf "$scratch"
}
# The times are told however the run ends.
trap summary EXIT

# What the builds need first; the test tools (the browsers above all) are
# unpacked beside the builds, apt on one core while the compilers take the
# rest.
timed install 'install for the builds' "$root/scripts/install-deps.sh" builds "${install_options[@]}"
tools_log=$scratch/install-tools.log
tools_status=$scratch/install-tools.status
tools_start=$SECONDS
# Its status goes to a file: an install that ended during the builds may see
# its process number given to a later command of this shell, and bash then
# forgets what it returned ("not a child of this shell", status 127; seen
# where three roots' builds ran through all 32,768 numbers).
{
    status=0
    "$root/scripts/install-deps.sh" tests "${install_options[@]}" >"$tools_log" 2>&1 || status=$?
    echo "$status" >"$tools_status"
} &
tools_install=$!
# The test tools' install, once the builds are done: its output, and its
# whole time (the stage's own is what was left after the builds).
tools_installed() {
    local status
    wait "$tools_install" 2>/dev/null || true
    status=$(cat "$tools_status" 2>/dev/null) || status=''
    if [[ -z $status ]]; then
        echo "test.sh: the install of the test tools ended without telling its status" >&2
        status=1
    fi
    cat "$tools_log"
    echo "test tools installed beside the builds: $((SECONDS - tools_start)) s from start to end"
    return "$status"
}

# Each build once, each for its own stages; the compiler cache keeps what
# they compile for the next run (CMake takes the launcher from here). A
# release is built without it (scripts/release.sh): its point is that the
# compiler itself gives the same bytes twice.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
jobs=$(nproc)

echo "== the builds"
if [[ $scope == all ]]; then
    # With the sanitizers: the unit tests, the soak run, the replay checker
    # (its reading of files of every kind, and the program) and the scores
    # server's parts and storage. clang compiles them
    # in a third of the time GCC takes with the sanitizers on (151 against 457
    # CPU seconds, measured); GCC builds the game itself, below.
    timed build 'sanitizer build' "$root/scripts/build.sh" "$root/build-sanitize" -DCMAKE_CXX_COMPILER=clang++ \
        -DZELMUR_SANITIZE=ON -DZELMUR_TESTS=ON -DZELMUR_BENCH=OFF -DZELMUR_SCORES=ON --target unit_tests \
        display_list_file_tests zelmur_soak checker_tests zelmur-replay zelmur_make_replays scores_server_tests \
        scores_http_tests score_store_tests
fi
# As players build it (the play command's folder), with the tests and the
# benchmark: the game the end-to-end tests play, the picture test's recorder,
# the unit tests at the optimiser's level, the benchmark kept building.
timed build 'game build' "$root/scripts/build.sh" "$root/build" -DZELMUR_TESTS=ON -DZELMUR_BENCH=ON -DZELMUR_SCORES=ON
if ((web)); then
    # emscripten: the page, and the page that draws recorded frames for the
    # picture test (build-web/test-www).
    timed build 'browser build' env ZELMUR_WEB_TESTS=ON bash "$root/scripts/web.sh" --build-only
fi

timed install 'install of the test tools, after the builds' tools_installed

if [[ $scope == all ]]; then
    echo "== the unit tests, the soak run, the replay checker and the scores server's parts, under the sanitizers"
    timed tests 'sanitized tests' ctest_timed ctest --test-dir "$root/build-sanitize" --output-on-failure -j"$jobs" -L 'unit|soak|checker|scores'
    # Its own build: libFuzzer's instrumentation, which no other build carries.
    echo "== fuzzing input and frames, and replay files, for 60 s (clang's libFuzzer; its targets' build included)"
    timed tests fuzzing script_timed fuzz "$root/scripts/fuzz.sh" 60
fi

echo "== the unit tests and the soak run in the game's build"
# With the browser build, the desktop's and the browser's games compared too.
unit_left_out='e2e|web'
((web)) || unit_left_out+='|determinism'
timed tests 'unit tests' ctest_timed ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -LE "$unit_left_out"

if ((web)); then
    echo "== the page's scripts under node"
    timed tests 'page scripts' ctest_timed ctest --test-dir "$root/build-web" --output-on-failure
fi

if [[ $scope == all ]]; then
    # Two builds of their own, the game's and the page's each made twice from
    # the commit, without the compiler cache, in folders of other names;
    # before the suites, so that on a shared machine it runs while another
    # run's suites hold the lock.
    echo "== the release, made twice from the commit checked out: the same bytes?"
    timed tests 'release made twice' script_timed release_made_twice bash "$root/tests/release/test_reproducible.sh"
fi

# The end-to-end tests and the browser tests side by side: each has its own
# network, displays, sound and web servers, and most of their time is spent
# waiting on the game's frames and the browsers. Their whole output is shown,
# as they tell what they measured (sound heard, CPU, frames). Decoy X
# servers, out of sight as another Debian root's are, stand on the displays a
# test would try first: not one client may reach them.
echo "== the end-to-end tests and the browser tests (${browsers//,/, }), side by side"
suites='e2e'
filter=()
if [[ $browsers != none ]]; then
    suites='e2e|web'
    # Left out: every test of an engine not named, and all but the core
    # tests of an engine named ENGINE:core.
    core_tests='page_load|picture|input|sound'
    all_tests=$(cd "$root/tests" && ls web/test_*.mjs front/test_*.mjs | sed 's/^.*test_//; s/\.mjs$//')
    other_tests=$(grep -vxE "$core_tests" <<<"$all_tests" | paste -sd'|')
    left_out=()
    for engine in chromium firefox webkit; do
        if [[ ,$browsers, == *",$engine:core,"* ]]; then
            left_out+=("web\\.($other_tests)\\.$engine")
        elif [[ ,$browsers, != *",$engine,"* ]]; then
            left_out+=("web\\.[a-z_]+\\.$engine")
        fi
    done
    ((${#left_out[@]} == 0)) || filter=(-E "^($(IFS='|'; echo "${left_out[*]}"))\$")
fi
if [[ -n ${ZELMUR_SUITES_LOCK:-} ]]; then
    exec {suites_lock}>"$ZELMUR_SUITES_LOCK"
    timed wait 'waiting for the other roots to end their suites' flock "$suites_lock"
fi
# Their priority is the normal one again where the rest was lowered.
normal_priority=()
[[ -z ${ZELMUR_LOWERED:-} ]] || normal_priority=(nice -n -10)
timed tests "$suites_stage" ctest_timed "${normal_priority[@]}" bash "$root/tests/isolation/with_decoy_displays.sh" \
    ctest --test-dir "$root/build" --output-on-failure --no-tests=error -V \
    -j"${ZELMUR_TEST_JOBS:-4}" -L "$suites" "${filter[@]}"
[[ -z ${ZELMUR_SUITES_LOCK:-} ]] || flock --unlock "$suites_lock"

if ((${#failed[@]} > 0)); then
    echo "test.sh: failed: $(IFS=';'; echo "${failed[*]}" | sed 's/;/, /g')" >&2
    exit 1
fi
