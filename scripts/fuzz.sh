#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes for the given number of seconds in
# all, one target after the other:
#   zelmur_fuzz         the game's rules and picture under any input, from
#                       the committed seed corpus (tests/fuzz/corpus): two
#                       thirds of the time
#   zelmur_fuzz_replay  the replay reader and the replay played headless,
#                       from real replays that zelmur_make_replays records
#                       as the game now plays (tests/checker/): a third
#   zelmur_fuzz_submission  the scores server's reader of a submitted game
#                       (its JSON, name and base64url replay), from the
#                       committed seeds (tests/fuzz/corpus-submission): a sixth
#   fuzz.sh [seconds]          (default 60)
# New inputs go to scratch corpora in the build folder; anything found is
# written to the target's findings folder and makes the script fail. To
# replay one:
#   build-fuzz/zelmur_fuzz build-fuzz/findings/crash-...
#   build-fuzz/zelmur_fuzz_replay build-fuzz/findings-replay/crash-...
# ZELMUR_FUZZ_BUILD names another build folder, ZELMUR_FUZZ_JOBS the
# compilers run at once (all cores unless told).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir=${ZELMUR_FUZZ_BUILD:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
jobs=${ZELMUR_FUZZ_JOBS:-$(nproc)}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 3)); then
    echo "usage: fuzz.sh [SECONDS, at least 3]" >&2
    exit 2
fi
replay_seconds=$((seconds / 3))
submission_seconds=$((seconds / 6))
frames_seconds=$((seconds - replay_seconds - submission_seconds))

# The game's version, as CMake gives it to the rules.
version=$(sed -n 's/^project(zelmur VERSION \([0-9]*\)\.\([0-9]*\)\.\([0-9]*\) .*/\1 \2 \3/p' "$root/CMakeLists.txt")
read -r major minor patch <<<"$version"
[[ -n ${patch:-} ]] || { echo "fuzz.sh: no version found in CMakeLists.txt" >&2; exit 1; }

mkdir -p "$dir/objects"
echo "== building the fuzz targets into $dir"
# Every object once, with the fuzzer's instrumentation, for all three
# programs; the compilers side by side.
flags=(-std=c++17 -O"${ZELMUR_FUZZ_OPT:-1}" -g -fno-omit-frame-pointer
       -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
       -DZELMUR_VERSION_MAJOR="$major" -DZELMUR_VERSION_MINOR="$minor" -DZELMUR_VERSION_PATCH="$patch"
       -I"$root/src" -I"$root/tests/soak" -I"$root/tests")
shared=("$root"/src/core/*.cpp "$root"/src/view/*.cpp "$root/tests/soak/invariants.cpp")
submission=("$root"/src/platform/scores/{base64url,player_name,submission}.cpp)
own=("$root/tests/fuzz/fuzz_frames.cpp" "$root/tests/fuzz/fuzz_replay.cpp" "$root/tests/fuzz/fuzz_submission.cpp"
     "${submission[@]}"
     "$root/tests/support/scripted_games.cpp" "$root/tests/checker/make_replays.cpp")
rm -f "$dir"/objects/*.o
object() { local name=${1#"$root"/}; echo "$dir/objects/${name//\//_}.o"; }
for source in "${shared[@]}" "${own[@]}"; do printf '%s\0%s\0' "$(object "$source")" "$source"; done |
    xargs -0 -n 2 -P "$jobs" "$cxx" "${flags[@]}" -c -o || true
# A missing object is one that did not compile (its errors are above).
for source in "${shared[@]}" "${own[@]}"; do
    [[ -f $(object "$source") ]] || { echo "fuzz.sh: $source did not compile" >&2; exit 1; }
done
objects=()
for source in "${shared[@]}"; do objects+=("$(object "$source")"); done
link=("$cxx" -fsanitize=address,undefined -fno-sanitize-recover=all)
"${link[@]}" -fsanitize=fuzzer "${objects[@]}" "$(object "$root/tests/fuzz/fuzz_frames.cpp")" \
    -o "$dir/zelmur_fuzz"
"${link[@]}" -fsanitize=fuzzer "${objects[@]}" "$(object "$root/tests/fuzz/fuzz_replay.cpp")" \
    -o "$dir/zelmur_fuzz_replay"
submission_objects=()
for source in "${submission[@]}"; do submission_objects+=("$(object "$source")"); done
"${link[@]}" -fsanitize=fuzzer "${objects[@]}" "${submission_objects[@]}" \
    "$(object "$root/tests/fuzz/fuzz_submission.cpp")" -o "$dir/zelmur_fuzz_submission"
"${link[@]}" "${objects[@]}" "$(object "$root/tests/support/scripted_games.cpp")" \
    "$(object "$root/tests/checker/make_replays.cpp")" -o "$dir/zelmur_make_replays"

# The replays' seeds are made afresh, by the rules as they are now.
rm -rf "$dir/replay-seeds"
mkdir -p "$dir/replay-seeds"
"$dir/zelmur_make_replays" "$dir/replay-seeds" >/dev/null

status=0
# fuzz NAME SECONDS LOG FINDINGS SEEDS...: one target; the committed seeds
# stay untouched, as libFuzzer adds what it finds to the first folder only.
fuzz() {
    local name=$1 time=$2 log=$3 findings=$4
    shift 4
    local corpus=$dir/corpus${name#zelmur_fuzz}
    rm -rf "$corpus" "$findings"
    mkdir -p "$corpus" "$findings"
    echo "== fuzzing $name for $time s"
    local ran=0
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        "$dir/$name" -max_total_time="$time" -max_len=4096 -timeout=20 \
        -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$@" 2>"$log" || ran=$?
    grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added' \
        "$log" || true
    local found
    found=$(find "$findings" -type f | wc -l)
    echo "fuzz: $name: $(find "$corpus" -type f | wc -l) new corpus inputs, $found findings"
    if [[ $ran -ne 0 || $found -ne 0 ]]; then
        echo "fuzz: $name FAILED (exit $ran); the log is $log" >&2
        grep -E 'ERROR|zelmur_fuzz|SUMMARY|runtime error' "$log" | head -20 >&2 || true
        find "$findings" -type f >&2
        status=1
    fi
}
fuzz zelmur_fuzz "$frames_seconds" "$dir/fuzz.log" "$dir/findings" "$root/tests/fuzz/corpus"
fuzz zelmur_fuzz_replay "$replay_seconds" "$dir/fuzz-replay.log" "$dir/findings-replay" \
    "$dir/replay-seeds"
fuzz zelmur_fuzz_submission "$submission_seconds" "$dir/fuzz-submission.log" "$dir/findings-submission" \
    "$root/tests/fuzz/corpus-submission"
exit "$status"
