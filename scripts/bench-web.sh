#!/usr/bin/env bash
# Measures the browser build against its floors and prints every figure with
# its goal and "met" or "MISSED":
#  1. the rules and the picture of the title and of the worst frame, as
#     WebAssembly in headless Chromium, against the same code compiled natively
#     (Google Benchmark), both at the web build's -Os;
#  2. the bytes of a first visit, raw and gzip -9 per file, as a host sends them;
#  3. from navigation to the first frame on the canvas, cold and warm;
#  4. the browser's CPU at the title and at a late level with trails, against
#     pages that only keep the game's pace in WebGL (bench/web/floor.html);
#     and with the game paused, in the three browsers, against a blank page;
#  5. the page's memory over a long game at a late level, its sounds playing;
#  6. the drawing buffer the page settles on at a late level with trails, on
#     three screens, the pace it keeps there and the steps it took.
#
#   bench-web.sh [--heap-minutes N] [--pace-minutes N] [--cpu-seconds N] [--cpu-runs N] [--loads N] [--o2]
#     --heap-minutes  length of the game in 5 (10; 0 leaves it out)
#     --pace-minutes  the settled span of each screen in 6, after its first minute (1; 0 leaves it out)
#     --cpu-seconds   each CPU reading in 4 (20), --cpu-runs readings a page (3)
#     --loads         page loads of each kind in 3 (9)
#     --o2            figure 1 once more with both sides at -O2, for comparison
#
# It builds what it needs, beside the other build folders: build-web-bench/
# (the web game as scripts/web.sh builds it, MinSizeRel, plus its benchmark
# pages and late-level copy in bench-www/), build-bench-os/ (the native
# benchmark, MinSizeRel), and with --o2 build-web-bench-o2/ and build-bench-o2/.
# The sizes, the load and the CPU are those of build-web-bench/www, whose files
# are the shipped page's.
# Exit status: 0 when every goal is met, 2 when one is missed, 1 when a run failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$root/build-web-bench
native=$root/build-bench-os
heap_minutes=10 pace_minutes=1 cpu_seconds=20 cpu_runs=3 loads=9 o2=0

usage() {
    echo "usage: bench-web.sh [--heap-minutes N] [--pace-minutes N] [--cpu-seconds N] [--cpu-runs N] [--loads N] [--o2]" >&2
    exit 1
}
number() { [[ ${2:-} =~ ^[0-9]+$ ]] || usage; }
while (($# > 0)); do
    case $1 in
        --heap-minutes) number "$@"; heap_minutes=$2; shift 2 ;;
        --pace-minutes) number "$@"; pace_minutes=$2; shift 2 ;;
        --cpu-seconds) number "$@"; cpu_seconds=$2; shift 2 ;;
        --cpu-runs) number "$@"; cpu_runs=$2; shift 2 ;;
        --loads) number "$@"; loads=$2; shift 2 ;;
        --o2) o2=1; shift ;;
        *) usage ;;
    esac
done

# Firefox ESR and WebKit's WebKitWebDriver measure the paused game beside Chromium.
for tool in emcmake cmake node npm gzip chromium firefox-esr WebKitWebDriver Xvfb; do
    command -v "$tool" >/dev/null || {
        echo "bench-web.sh needs $tool (scripts/install-deps.sh tests installs it)" >&2
        exit 1
    }
done
# The measurements drive Chromium with the browser tests' puppeteer-core.
if [[ ! -d $root/tests/web/node_modules/puppeteer-core ]]; then
    (cd "$root/tests/web" && npm ci --prefer-offline --no-audit --no-fund >/dev/null)
fi
# Debian's emscripten finds Debian's node modules here (see scripts/web.sh).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# quietly COMMAND...: its output only if it fails, and then the run ends.
quietly() {
    "$@" >"$scratch/log" 2>&1 || {
        tail -n 40 "$scratch/log" >&2
        echo "failed: $*" >&2
        exit 1
    }
}
# build_web DIR BUILD_TYPE [cmake options...] and build_native likewise.
build_web() {
    local dir=$1 type=$2
    shift 2
    quietly emcmake cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DZELMUR_WEB_BENCH=ON "$@"
    quietly cmake --build "$dir" -j"$(nproc)"
}
build_native() {
    quietly "$root/scripts/build.sh" "$1" -DCMAKE_BUILD_TYPE="$2" -DZELMUR_TESTS=OFF -DZELMUR_BENCH=ON "${@:3}"
}
o2_flags=("-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")

echo "Building the web game with its benchmark pages ($web) and the native benchmark ($native)"
build_web "$web" MinSizeRel
build_native "$native" MinSizeRel
if ((o2)); then
    build_web "$root/build-web-bench-o2" Release "${o2_flags[@]}"
    build_native "$root/build-bench-o2" Release "${o2_flags[@]}"
fi
www=$web/www
bench_www=$web/bench-www
# The late-level start belongs to the benchmark's copy of the game alone.
if grep -q late-level "$www/zelmur.js"; then
    echo "the shipped build in $www holds the benchmark's late-level start" >&2
    exit 1
fi
# Timings depend on what else the machine does.
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "Load average (1, 5, 15 minutes) at the start: $(load), on $(nproc) cores"

status=0
# Runs one measurement, keeping the worst exit status of them all.
measure() { "$@" || { local s=$?; ((s > status)) && status=$s; true; }; }

# native_medians BUILD FILE: Google Benchmark's medians of both scenes.
native_medians() {
    quietly "$1/bench/zelmur_bench" --benchmark_filter='^BM_UpdateAndCompose' --benchmark_repetitions=9 \
        --benchmark_report_aggregates_only=true --benchmark_out="$2" --benchmark_out_format=json
}

echo
echo "1. The rules and the picture of one frame: WebAssembly in Chromium against native"
native_medians "$native" "$scratch/native-os.json"
measure node "$root/bench/web/frame_times.mjs" --bench-www "$bench_www" \
    --native-json "$scratch/native-os.json" --level=-Os
if ((o2)); then
    native_medians "$root/build-bench-o2" "$scratch/native-o2.json"
    measure node "$root/bench/web/frame_times.mjs" --bench-www "$root/build-web-bench-o2/bench-www" \
        --native-json "$scratch/native-o2.json" --level=-O2 --for-comparison
fi

echo
echo "2. A first visit's bytes, each file raw and gzip -9 (1 KB = 1000 bytes)"
# sizes LABEL FILE...: one line with the raw and compressed sums.
sizes() {
    local label=$1 raw=0 packed=0 file
    shift
    for file in "$@"; do
        raw=$((raw + $(stat -c %s "$file")))
        packed=$((packed + $(gzip -9 -c "$file" | wc -c)))
    done
    echo "$label $raw $packed"
}
mapfile -t page_files < <("$root/scripts/first_visit_files.sh" "$www")
{
    for file in "${page_files[@]}"; do sizes "${file#"$www"/}" "$file"; done
    sizes "page" "${page_files[@]}"
    sizes "sounds" "$www"/*.ogg
    sizes "icons" "$www"/zelmur.svg "$www"/icons/*.png
} > "$scratch/sizes"
measure awk -v files="${#page_files[@]}" '
    function kb(bytes) { return sprintf("%.1f KB", bytes / 1000) }
    { raw[$1] = $2; packed[$1] = $3 }
    NR <= files { printf "  %-22s %10s raw %10s compressed\n", $1, kb($2), kb($3) }
    END {
        ok = packed["page"] <= 100000
        printf "page, scripts and WebAssembly: %s raw, %s compressed (goal <= 100 KB compressed): %s\n",
            kb(raw["page"]), kb(packed["page"]), ok ? "met" : "MISSED"
        printf "  with the three sounds: %s raw, %s compressed\n",
            kb(raw["page"] + raw["sounds"]), kb(packed["page"] + packed["sounds"])
        printf "  the icons apart (zelmur.svg and four PNGs): %s raw, %s compressed\n",
            kb(raw["icons"]), kb(packed["icons"])
        exit ok ? 0 : 2
    }' "$scratch/sizes"

echo
echo "3. From navigation to the first frame, on the loopback in headless Chromium"
measure node "$root/bench/web/first_frame.mjs" --www "$www" --loads "$loads"

echo
echo "4. The browser's CPU against floor pages at the same pace"
measure node "$root/bench/web/page_cpu.mjs" --www "$www" --late-level-www "$bench_www/late-level" \
    --bench-www "$bench_www" --seconds "$cpu_seconds" --runs "$cpu_runs"

echo
echo "4b. The browser's CPU with the game paused, in Chromium, Firefox and WebKit, beside a blank page"
measure node "$root/bench/web/paused_cpu.mjs" --late-level-www "$bench_www/late-level" \
    --seconds "$cpu_seconds" --runs "$cpu_runs"

if ((heap_minutes > 0)); then
    echo
    echo "5. Memory over $heap_minutes minutes at a late level, its sounds playing"
    measure node "$root/bench/web/page_memory.mjs" --late-level-www "$bench_www/late-level" \
        --minutes "$heap_minutes"
fi

if ((pace_minutes > 0)); then
    echo
    echo "6. The drawing buffer the page settles on at a late level, each screen a minute and $pace_minutes more"
    measure node "$root/bench/web/buffer_pace.mjs" --www "$www" --late-level-www "$bench_www/late-level" \
        --minutes "$pace_minutes"
fi

echo
echo "Load average at the end: $(load)"
case $status in
    0) echo "Every goal met." ;;
    2) echo "A goal was MISSED." ;;
    *) echo "A measurement failed." ;;
esac
exit "$status"
