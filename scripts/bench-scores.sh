#!/usr/bin/env bash
# Measures the scores server under load, on SQLite and on PostgreSQL (a
# throw-away cluster of its own): board reads a second by many clients,
# with their median and 99th-percentile latency, and 3-minute games checked
# and stored a second with one replay thread and with one a core. Then its
# board reads beside nginx serving the same bytes as a static file, on the
# same cores, with wrk at 64 and at 512 kept-alive clients (10 s each), and
# its resident memory at its peak under each attack of
# tests/scores/test_api_attacks.mjs, against the goals.
#   bench-scores.sh [--seconds S] [--clients N]    (5 s of reads by 64 clients unless told;
#                                                  with them, the reads beside nginx too)
# It builds the server and the ranked games' maker in build-bench-scores/
# (ZELMUR_BENCH_SCORES_DIR to build elsewhere; ZELMUR_BENCH_SCORES_BUILT=DIR
# measures the programs of a build folder as they are, unbuilt), and runs
# each measure in a network namespace of its own, where its servers are the
# only ones.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${ZELMUR_BENCH_SCORES_DIR:-$root/build-bench-scores}
for tool in node nginx wrk taskset; do
    command -v "$tool" >/dev/null || { echo "bench-scores.sh needs $tool (scripts/install-deps.sh tests)" >&2; exit 1; }
done

if [[ -n ${ZELMUR_BENCH_SCORES_BUILT:-} ]]; then
    dir=$ZELMUR_BENCH_SCORES_BUILT
else
    "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DZELMUR_TESTS=ON -DZELMUR_BENCH=OFF -DZELMUR_SCORES=ON \
        --target zelmur-scores zelmur_make_ranked_replay
fi

programs=(--server "$dir/zelmur-scores" --replays "$dir/tests/scores/zelmur_make_ranked_replay")
network=(bash "$root/scripts/private_network.sh")
"${network[@]}" node "$root/bench/scores_load.mjs" "${programs[@]}" --database sqlite "$@"
"${network[@]}" bash "$root/tests/scores/postgres_cluster.sh" \
    node "$root/bench/scores_load.mjs" "${programs[@]}" --database postgresql "$@"

# Beside nginx: 10 s a measure unless told, at 64 and 512 clients unless told.
"${network[@]}" node "$root/bench/scores_beside_nginx.mjs" "${programs[@]}" "$@"

# The attacks' memory lines, each row's peak against the goal.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"${network[@]}" node "$root/tests/scores/test_api_attacks.mjs" "${programs[@]}" >"$log" 2>&1 || true
echo "zelmur-scores's resident memory under each attack (goal: under 100 MB):"
awk '
    /^  memory: / {
        line = substr($0, 11)
        match(line, /peak [0-9.]+ MB/)
        peak = substr(line, RSTART + 5, RLENGTH - 8) + 0
        printf "  %s: %s\n", (peak < 100 ? "met   " : "missed"), line
    }
    /^[0-9]+ passed, [0-9]+ failed$/ { print "  the attacks test: " $0 }
' "$log"
