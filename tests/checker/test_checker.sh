#!/usr/bin/env bash
# zelmur-replay as a player or a server runs it, on real replays recorded
# from scripted players: one line of JSON and status 0 for a replay that
# reaches its digest, 1 for one that does not or cannot be played, and for
# what cannot be read or is not a replay one line on stderr, no JSON and
# status 2; a FIFO, /dev/zero and standard input end too. Its --help,
# --version and manual page. About a second.
# Usage: test_checker.sh PATH-TO-ZELMUR-REPLAY PATH-TO-ZELMUR_MAKE_REPLAYS PATH-TO-NODE
set -uo pipefail
checker=$(realpath "$1")
maker=$2
node=${3:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
writer=
trap '[[ -z $writer ]] || kill "$writer" 2>/dev/null; rm -rf "$scratch"' EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   - $1"; }
fail() { failed=$((failed + 1)); echo "FAIL - $1"; }
check() {
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
    echo "$passed passed, $failed failed"
    [[ $failed -eq 0 && $passed -gt 0 ]]
    exit
}
# The JSON is read by a real parser.
[[ -x $node ]] || { fail "node reads the checker's JSON (none given: ${node:-nothing})"; finish; }

# run ARGUMENTS...: the checker, given a minute, which only a hang would take;
# its output in $scratch/out and err, its status in $status.
run() {
    timeout 60 "$checker" "$@" >"$scratch/out" 2>"$scratch/err"
    status=$?
}
# report: the fields of the JSON in $scratch/out, |-separated, or "not JSON".
report() {
    "$node" -e '
        const text = require("fs").readFileSync(0, "utf8");
        const lines = text.split("\n");
        if (lines.length !== 2 || lines[1] !== "") throw new Error("not one line");
        const r = JSON.parse(lines[0]);
        console.log([r.format, r.gameVersion, r.seed, r.frames, r.framesPlayed, r.score, r.level,
                     r.verified, r.reason === undefined ? "-" : r.reason].join("|"));
    ' <"$scratch/out" 2>/dev/null || echo "not JSON: $(head -c 300 "$scratch/out")"
}

mkdir "$scratch/replays"
if ! "$maker" "$scratch/replays" >"$scratch/recorded"; then
    fail "the scripted players' replays are recorded"
    finish
fi
version=$(sed -n 's/^project(zelmur VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")

# Each replay as recorded (file, seed, frames, score, level), and what
# checking it must say: verified, or the start of the reason it is not.
while read -r name seed frames score level; do
    case $name in
        damaged-digest.zlmr) want_status=1 want="false|the replay does not reach its own digest" ;;
        lane-off-the-tunnel.zlmr) want_status=1 want="false|the replay moves to lane 63 of " ;;
        *) want_status=0 want="true|-" ;;
    esac
    run "$scratch/replays/$name"
    got=$(report)
    check "$name: status $want_status (got $status), nothing on stderr" \
        test "$status" = "$want_status" -a ! -s "$scratch/err"
    IFS='|' read -r got_format got_version got_seed got_frames got_played got_score got_level \
        got_verified got_reason <<<"$got"
    check "$name: format 1 of zelmur $version, seed $seed, $frames frames ($got)" \
        test "$got_format|$got_version|$got_seed|$got_frames" = "1|$version|$seed|$frames"
    if [[ $want_status -eq 0 ]]; then
        check "$name: verified, all $frames frames played to score $score, level $level" \
            test "$got_played|$got_score|$got_level|$got_verified|$got_reason" = \
            "$frames|$score|$level|$want"
    else
        check "$name: not verified: ${want#*|}..." \
            test "$got_verified|${got_reason:0:$((${#want} - 6))}" = "$want"
    fi
done <"$scratch/recorded"

# What is not a replay, or cannot be read: one line on stderr, nothing on
# stdout, status 2, and no wait.
good=$scratch/replays/quit-in-play.zlmr
size=$(stat -c %s "$good")
head -c $((size - 1)) "$good" >"$scratch/cut.zlmr"
mkfifo "$scratch/unwritten" "$scratch/endless"
# A FIFO fed without end: the test holds a writer of its own on it first, so
# that the checker finds one whenever it opens it.
exec 3<>"$scratch/endless"
cat /dev/zero >"$scratch/endless" &
writer=$!
# what; file; stdin; reason
while IFS=';' read -r what file input reason; do
    run "$file" <"$input"
    shown=${file/#$scratch/SCRATCH}
    check "$what: status 2 (got $status), nothing on stdout" test "$status" = 2 -a ! -s "$scratch/out"
    check "$what: stderr is \"zelmur-replay: $shown: $reason\"" \
        test "$(cat "$scratch/err")" = "zelmur-replay: $file: $reason"
done <<EOF_CASES
a file that does not exist;$scratch/none;/dev/null;cannot be opened (No such file or directory)
a folder;$scratch;/dev/null;is a folder, not a replay
an empty file;/dev/null;/dev/null;the replay is empty
a replay cut short;$scratch/cut.zlmr;/dev/null;the replay is cut short: its digest is missing
a script, not a replay;$0;/dev/null;this is not a zelmur replay
/dev/zero, read only so far;/dev/zero;/dev/null;the replay is larger than a day of play
a FIFO that nothing writes;$scratch/unwritten;/dev/null;the replay is empty
a FIFO fed without end;$scratch/endless;/dev/null;the replay is larger than a day of play
standard input from /dev/zero;-;/dev/zero;the replay is larger than a day of play
EOF_CASES
exec 3<&-
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
writer=

run - <"$good"
check "a replay on standard input: status 0, verified" test "$status" = 0 -a "$(report | cut -d'|' -f8)" = true

# The command line, as the game's: answers on stdout with status 0, a
# mistake on stderr with status 2.
run --help
check "--help: status 0, the usage first (\"$(head -n 1 "$scratch/out")\")" \
    test "$status" = 0 -a "$(head -n 1 "$scratch/out")" = "Usage: zelmur-replay [--help | --version] FILE"
check "--help: names the exit statuses" grep -q '^Exit status: 0 when the replay reaches its own digest' "$scratch/out"
run --version
check "--version: status 0, \"zelmur-replay $version\"" test "$status|$(cat "$scratch/out")" = "0|zelmur-replay $version"
# arguments; stderr's first line
while IFS=';' read -r arguments first; do
    read -r -a words <<<"$arguments"
    run "${words[@]}"
    check "${arguments:-no argument}: status 2, \"$first\", then the pointer to --help" \
        test "$status|$(cat "$scratch/err")|$(wc -c <"$scratch/out")" = \
        "2|$first"$'\n'"Try 'zelmur-replay --help'.|0"
done <<EOF_CASES
;zelmur-replay: no replay file named
--bogus;zelmur-replay: unknown argument '--bogus'
$good $good;zelmur-replay: one replay at a time ('$good' is a second)
EOF_CASES

# The manual page renders without a warning and has what a reader looks for.
page=$source_dir/packaging/zelmur-replay.6
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/man.txt")
check "the manual page renders without a warning${warnings:+ ($warnings)}" test -s "$scratch/man.txt" -a -z "$warnings"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS OUTPUT 'EXIT STATUS'; do
    check "the manual page has $section" grep -qx "$section" "$scratch/man.txt"
done

finish
