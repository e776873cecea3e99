#!/usr/bin/env bash
# Builds the benchmark of the worst frame in its own Release folder, runs it in
# a virtual X server and prints the medians, the counters and the targets.
#   bench.sh [REPETITIONS [extra benchmark flags...]]   (5 repetitions unless told)
# Set ZELMUR_BENCH_DIR to build somewhere other than build-bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${ZELMUR_BENCH_DIR:-$root/build-bench}
repetitions=${1:-5}
shift || true
if ! [[ $repetitions =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bench.sh [REPETITIONS [benchmark flags...]]" >&2
    exit 1
fi
for tool in xvfb-run awk; do
    command -v "$tool" >/dev/null || { echo "bench.sh needs $tool (scripts/install-deps.sh tests)" >&2; exit 1; }
done

"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DZELMUR_TESTS=OFF -DZELMUR_BENCH=ON

results="$dir/bench-results.json"
# The X server and the benchmark run in a network namespace of their own:
# xvfb-run picks a display by this machine's lock files alone, and another
# root's server may answer that number through its abstract socket.
bash "$root/scripts/private_network.sh" xvfb-run -a -s "-screen 0 1280x1024x24" "$dir/bench/zelmur_bench" \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json "$@"

# The JSON report lists one key a line; each benchmark's entry ends with "}".
# Keeps the medians, turns every time into microseconds and prints the table.
echo
awk '
    function value(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
    function reset_entry() { name = ""; aggregate = ""; real = ""; cpu = ""; unit = ""; lines = ""; calls = ""; error = "" }
    function micro(t) { return unit == "ns" ? t / 1000 : unit == "ms" ? t * 1000 : unit == "s" ? t * 1e6 : t }
    BEGIN { reset_entry(); in_list = 0 }
    /"benchmarks": \[/ { in_list = 1; next }
    !in_list { next }
    /"name":/ { name = value($0) }
    /"aggregate_name":/ { aggregate = value($0) }
    /"real_time":/ { real = value($0) + 0 }
    /"cpu_time":/ { cpu = value($0) + 0 }
    /"time_unit":/ { unit = value($0) }
    /"lines":/ { lines = sprintf("%d", value($0) + 0.5) }
    /"draw_calls":/ { calls = sprintf("%d", value($0) + 0.5) }
    /"error_message":/ { error = value($0) }
    /^ *}/ {
        if (error != "") { printf "%-26s skipped: %s\n", name, error; failed = 1 }
        else if (aggregate == "median" || (name != "" && aggregate == "" && !seen[name]++)) {
            base = name; sub(/_median$/, "", base); sub(/\/real_time$/, "", base)
            real_us[base] = micro(real); cpu_us[base] = micro(cpu)
            line_count[base] = lines; call_count[base] = calls; order[++n] = base
        }
        reset_entry()
    }
    END {
        printf "%-24s %14s %14s %8s %11s\n", "median of repetitions", "real (us)", "cpu (us)", "lines", "draw calls"
        for (i = 1; i <= n; i++) {
            b = order[i]
            printf "%-24s %14.2f %14.2f %8s %11s\n", b, real_us[b], cpu_us[b], line_count[b], call_count[b]
        }
        print ""
        if (("BM_FlushBatched" in real_us) && ("BM_FlushOneCallPerLine" in real_us) && real_us["BM_FlushBatched"] > 0)
            printf "one call per line / batched flush: %.2f times the time (%.2f times the CPU time of the drawing thread)\n", real_us["BM_FlushOneCallPerLine"] / real_us["BM_FlushBatched"], cpu_us["BM_FlushOneCallPerLine"] / cpu_us["BM_FlushBatched"]
        if ("BM_UpdateAndCompose" in real_us) {
            t = real_us["BM_UpdateAndCompose"]
            printf "update and compose of the worst frame: %.1f us (target <= 100 us): %s\n", t, t <= 100 ? "met" : "MISSED"
        }
        if ("BM_WholeWorstFrame" in real_us) {
            t = real_us["BM_WholeWorstFrame"] / 1000
            printf "whole worst frame presented: %.2f ms (target <= 6 ms): %s\n", t, t <= 6 ? "met" : "MISSED"
        }
        if ("BM_CheckTenMinuteReplay" in real_us) {
            t = real_us["BM_CheckTenMinuteReplay"] / 1e6
            printf "ten minutes of play (12,000 frames) checked in %.3f s, %.0f times as fast as played (target >= 500 times): %s\n", t, 600 / t, (600 / t >= 500 ? "met" : "MISSED")
        }
        if (failed) exit 1
    }
' "$results"
