# Shared by the tests of the installed game and of the Debian package: the
# scratch folder, the pass and fail count, a launcher that starts a game from
# a folder under a virtual X server and quits it with Escape, and a listener
# that records what the game played meanwhile.
# Sourced with the path of the built game as $1.
game=$(realpath "$1")
build=$(dirname "$game")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)

# The game's sound goes to a real output that discards it (audio_sink.sh).
source "$(dirname "$0")/audio_sink.sh"
SINK_TMP=$scratch
track_pid() { :; }
untrack_pid() { :; }
stop_pid() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
trap 'sink_stop; rm -rf "$scratch"' EXIT
sink_silent_env || { echo "no audio output for the game"; exit 1; }

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   - $1"; }
fail() { failed=$((failed + 1)); echo "FAIL - $1"; }
finish() {
    echo "$passed passed, $failed failed"
    [[ $failed -eq 0 ]]
    exit
}
# check DESCRIPTION COMMAND...: passes if the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
# above A B: A > B, for decimal numbers.
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# check_report TOOL DESCRIPTION COMMAND...: runs a checker and shows its
# report; passes if it ends well with no error (E:) or warning (W:) in the
# report. Its notes of the lowest kinds, I: and P:, are allowed. What it says
# on stderr is shown only if it fails.
check_report() {
    local tool=$1 what=$2 report status
    shift 2
    report=$("$@" 2>"$scratch/$tool.err")
    status=$?
    sed "s/^/     $tool: /" <<<"$report"
    if [[ $status -eq 0 ]] && ! grep -qE '^[EW]:' <<<"$report"; then
        pass "$what"
    else
        fail "$what (status $status)"
        cat "$scratch/$tool.err"
    fi
}

sounds=(shot.ogg get.ogg music.ogg)
data_dir=share/games/zelmur  # the sounds' folder under an install's prefix

# The game's sound output for run_and_quit: a real one that discards, unless
# a run listens. HOLD is how long the window stays open before Escape.
GAME_ENV=("${SILENT_ENV[@]}")
HOLD=0
icon_sizes=(48 64 128 256)

# Starts the game under a virtual X server from folder $1 with the command in
# the rest of the arguments, waits for its window, presses Escape and returns
# the game's exit status. The game's stderr goes to $scratch/game.err.
# A silent output device lets the game really load its sounds, so a sound
# it cannot find shows up on stderr. The X server and the game run in a
# network namespace of their own: no other root's X server can answer the
# game, and no other root's client can reach this one.
run_and_quit() {
    local dir=$1
    shift
    rm -f "$scratch/game.err"
    cat >"$scratch/drive.sh" <<'EOF'
cd "$1" || exit 97
err=$2
shift 2
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# A display of its own, numbered by Xvfb itself. It never resets: a server
# whose last client (a window query) has just left refuses the game's
# connection while it resets.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" </dev/null >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$numfile"' EXIT
trap 'exit 143' TERM
# Ready within a second; the minute allows for a machine made very busy.
start=$(now_ms)
while (($(now_ms) - start < 60000)); do
    [[ -s $numfile ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
[[ -s $numfile ]] || { echo "Xvfb did not start in $(($(now_ms) - start)) ms" >&2; exit 96; }
export DISPLAY=":$(cat "$numfile")"
start=$(now_ms)
"$@" 2>"$err" &
pid=$!
win=
# The window shows within a second or so; the minute allows for a machine
# made very busy by other work.
while (($(now_ms) - start < 60000)); do
    # Only a mapped window takes the focus: one that exists and is not shown
    # yet makes the focus request fail.
    win=$(xdotool search --onlyvisible --name '^Zelmur!$' 2>/dev/null | head -n1)
    [[ -n $win ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [[ -n $win ]]; then
    echo "     window wait: $(($(now_ms) - start)) ms (shown)"
else
    echo "     window wait: $(($(now_ms) - start)) ms (no window by the limit, or the game ended)"
    echo "no window titled Zelmur! appeared" >&2
    kill -9 "$pid" 2>/dev/null
    wait "$pid"
    exit 98
fi
timeout 10 xdotool windowfocus --sync "$win"
sleep "$HOLD"
xdotool key Escape
# It ends within a second, a busy machine's within a few.
start=$(now_ms)
while (($(now_ms) - start < 60000)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the game was still running a minute after Escape" >&2
    kill -9 "$pid"
    wait "$pid"
    exit 99
fi
wait "$pid"
EOF
    local unset_outputs=() var
    for var in "${SINK_VARIABLES[@]}"; do unset_outputs+=(-u "$var"); done
    # The limit stops only a run whose own waits (a minute for each of the X
    # server, the window and the game's end) have gone wrong.
    env "${unset_outputs[@]}" "${GAME_ENV[@]}" HOLD="$HOLD" timeout $((HOLD + 240)) \
        bash "$source_dir/scripts/private_network.sh" bash "$scratch/drive.sh" "$dir" "$scratch/game.err" "$@"
}

# check_quit DESCRIPTION STATUS: a run_and_quit that ended with status 0.
check_quit() {
    if [[ $2 -eq 0 ]]; then
        pass "$1"
    else
        fail "$1 (status $2)"
        cat "$scratch/game.err" 2>/dev/null
    fi
}

# check_sounds_found DESCRIPTION: the last run reported no sound file missing.
check_sounds_found() {
    if [[ -f $scratch/game.err ]] && ! grep -q 'Failed to open sound file' "$scratch/game.err"; then
        pass "$1"
    else
        fail "$1"
        cat "$scratch/game.err" 2>/dev/null
    fi
}

# listen DIR FOLDER COMMAND...: run_and_quit with the window open for 4 s and
# the game's sound recorded into DIR/out.wav; returns the game's status.
listen() {
    local dir=$1 status
    shift
    rm -f "$scratch/game.err"
    mkdir -p "$dir"
    sink_capture_env "$dir" || { echo "no audio capture" >&2; return 90; }
    GAME_ENV=("${CAPTURE_ENV[@]}")
    HOLD=4
    run_and_quit "$@"
    status=$?
    sink_capture_done
    GAME_ENV=("${SILENT_ENV[@]}")
    HOLD=0
    return "$status"
}

# rms WAV [SOX-EFFECTS...]: the RMS amplitude of a capture, after the effects.
rms() {
    local wav=$1
    shift
    sox --ignore-length "$wav" -n "$@" stat 2>&1 | awk '$1 == "RMS" { print $NF; exit }'
}

# make_deb: builds the Debian package from the game's build folder with
# CPack into $out; sets debs to what it made, or ends the run if it fails.
make_deb() {
    out="$scratch/out"
    if (cd "$build" && cpack -G DEB -B "$out") >"$scratch/cpack.log" 2>&1; then
        pass "cpack -G DEB"
    else
        fail "cpack -G DEB"
        cat "$scratch/cpack.log"
        finish
    fi
    debs=("$out"/*.deb)
}

# The music is heard if the capture's RMS is above this; the real music
# gives about 0.1, silence 0.
AUDIBLE=0.01
