#!/usr/bin/env bash
# Plays a long game of random input, by default a million frames, in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer, checking the rules and
# the picture after every frame: soak.sh [frames] [seed]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-1000000}
seed=${2:-20250611}
dir=${ZELMUR_SOAK_BUILD:-$root/build-soak}

"$root/scripts/build.sh" "$dir" -DZELMUR_SANITIZE=ON -DZELMUR_BENCH=OFF

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "== soak: $frames frames, seed $seed"
start=$(date +%s.%N)
status=0
"$dir/tests/soak/zelmur_soak" "$frames" "$seed" || status=$?
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "soak: took %.1f s\n", e - s }'
exit "$status"
