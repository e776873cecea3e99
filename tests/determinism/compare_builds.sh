#!/usr/bin/env bash
# The desktop's build and the browser's build of the determinism program play
# the same table of seeded sessions: their outputs must be the same, line for
# line (every session's frames, digests of every block of frames and of all
# of them, every game's recording), and the browser's build must play the
# desktop's recordings to their digests.
#   compare_builds.sh NATIVE_PROGRAM NODE WEB_PROGRAM.js
# Where they differ, the first session that does is played again by both,
# frame by frame, and the first frame that differs is shown.
set -euo pipefail
native=$1 node=$2 web=$3

if [[ -z $node ]]; then
    echo "The browser's build runs under node, which is missing: scripts/install-deps.sh tests installs it."
    exit 1
fi
if [[ ! -f $web ]]; then
    echo "The browser's build of the determinism program is missing ($web):"
    echo "build it with 'ZELMUR_WEB_TESTS=ON bash scripts/web.sh --build-only' (scripts/test.sh does)."
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/replays"

# run NAME COMMAND...: runs a build, its output to NAME.out, its status and
# seconds to NAME.status and NAME.seconds.
run() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" >"$scratch/$name.out" 2>"$scratch/$name.err" || status=$?
    echo "$status" >"$scratch/$name.status"
    echo "$((SECONDS - start))" >"$scratch/$name.seconds"
}

# The desktop records the games; the browser reads its recordings.
run native "$native" --write-replays "$scratch/replays" --check-replays "$scratch/replays"
run web "$node" "$web" --check-replays "$scratch/replays"

failed=0
for build in native web; do
    status=$(cat "$scratch/$build.status")
    if [[ $status != 0 ]]; then
        echo "The $build build ended with status $status:"
        cat "$scratch/$build.err"
        grep -E 'checked: (not|no)|does not reach' "$scratch/$build.out" || true
        failed=1
    fi
done

if ! cmp -s "$scratch/native.out" "$scratch/web.out"; then
    failed=1
    diff "$scratch/native.out" "$scratch/web.out" >"$scratch/differences" || true
    first=$(grep -m1 -E '^[<>]' "$scratch/differences" || true)
    echo "The builds differ (desktop <, browser >), first at:"
    head -n 6 "$scratch/differences"
    session=$(sed -nE 's/^[<>] session ([0-9]+) .*/\1/p' <<<"$first")
    if [[ -n $session ]]; then
        "$native" --frames "$session" >"$scratch/native.frames"
        "$node" "$web" --frames "$session" >"$scratch/web.frames"
        echo "Session $session frame by frame, the first frame that differs (desktop <, browser >):"
        diff "$scratch/native.frames" "$scratch/web.frames" >"$scratch/frame-differences" || true
        grep -m1 -E '^< session [0-9]+ frame ' "$scratch/frame-differences" || true
        grep -m1 -E '^> session [0-9]+ frame ' "$scratch/frame-differences" || true
    fi
fi

lines=$(wc -l <"$scratch/native.out")
echo "$(grep '^table:' "$scratch/native.out" || echo 'table: no summary')"
echo "desktop build $(cat "$scratch/native.seconds") s, browser build under node $(cat "$scratch/web.seconds") s, $lines lines each"
if ((failed)); then
    echo "FAILED: the desktop's and the browser's builds are not the same game"
    exit 1
fi
echo "The same game on both builds, to the bit: $lines lines alike"
