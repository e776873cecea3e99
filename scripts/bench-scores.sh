#!/usr/bin/env bash
# Measures the scores server under load, on SQLite and on PostgreSQL (a
# throw-away cluster of its own): board reads a second by many clients,
# with their median and 99th-percentile latency, and 3-minute games checked
# and stored a second with one replay thread and with one a core.
#   bench-scores.sh [--seconds S] [--clients N]    (5 s of reads by 64 clients unless told)
# It builds the server and the ranked games' maker in build-bench-scores/
# (ZELMUR_BENCH_SCORES_DIR to build elsewhere), and runs each database's
# measure in a network namespace of its own, where its server is the only one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${ZELMUR_BENCH_SCORES_DIR:-$root/build-bench-scores}
command -v node >/dev/null || { echo "bench-scores.sh needs node (scripts/install-deps.sh tests)" >&2; exit 1; }

"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DZELMUR_TESTS=ON -DZELMUR_BENCH=OFF -DZELMUR_SCORES=ON \
    --target zelmur-scores zelmur_make_ranked_replay

programs=(--server "$dir/zelmur-scores" --replays "$dir/tests/scores/zelmur_make_ranked_replay")
network=(bash "$root/scripts/private_network.sh")
"${network[@]}" node "$root/bench/scores_load.mjs" "${programs[@]}" --database sqlite "$@"
"${network[@]}" bash "$root/tests/scores/postgres_cluster.sh" \
    node "$root/bench/scores_load.mjs" "${programs[@]}" --database postgresql "$@"
