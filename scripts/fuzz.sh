#!/usr/bin/env bash
# Builds the libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes the game's rules and picture for the
# given number of seconds, starting from the committed seed corpus:
#   fuzz.sh [seconds]          (default 60)
# New inputs go to a scratch corpus in the build folder; anything found is
# written to its findings folder and makes the script fail. To replay one:
#   build-fuzz/zelmur_fuzz build-fuzz/findings/crash-...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir=${ZELMUR_FUZZ_BUILD:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}

mkdir -p "$dir"
echo "== building the fuzz target into $dir"
"$cxx" -std=c++17 -O${ZELMUR_FUZZ_OPT:-1} -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root/src" -I"$root/tests/soak" \
    "$root"/src/core/*.cpp "$root"/src/view/*.cpp \
    "$root/tests/soak/invariants.cpp" "$root/tests/fuzz/fuzz_frames.cpp" \
    -o "$dir/zelmur_fuzz"

# The committed corpus stays untouched: libFuzzer adds what it finds to the
# first folder only.
rm -rf "$dir/corpus"
mkdir -p "$dir/corpus" "$dir/findings"
rm -f "$dir/findings"/*

echo "== fuzzing for $seconds s"
status=0
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$dir/zelmur_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/" \
    "$dir/corpus" "$root/tests/fuzz/corpus" 2>"$dir/fuzz.log" || status=$?

grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added' \
    "$dir/fuzz.log" || true
findings=$(find "$dir/findings" -type f | wc -l)
echo "fuzz: $(find "$dir/corpus" -type f | wc -l) new corpus inputs, $findings findings"
if [[ $status -ne 0 || $findings -ne 0 ]]; then
    echo "fuzz: FAILED (exit $status); the log is $dir/fuzz.log" >&2
    grep -E 'ERROR|zelmur_fuzz:|SUMMARY|runtime error' "$dir/fuzz.log" | head -20 >&2 || true
    find "$dir/findings" -type f >&2
    exit 1
fi
