# Shared helpers for the end-to-end scripts, which run the real zelmur binary
# in a virtual X server of their own with real sound files and a real audio
# output (audio_sink.sh).
#
# A script sources this file, calls `e2e_setup "$@"` (the one argument is the
# path of the zelmur binary), then `start_x` (and `start_wm` if it needs a
# window manager), runs the game with the `game_*` helpers and ends with
# `e2e_finish`, which prints the closing "N passed, N failed" line.
#
# Everything a script starts (X server, window manager, game) is stopped by an
# EXIT trap; a watchdog stops them too if the script itself is killed.

set -u
set -o pipefail
export LC_ALL=C

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$E2E_DIR/audio_sink.sh"
E2E_REPO=$(cd "$E2E_DIR/../.." && pwd)
E2E_SOUNDS=(shot.ogg get.ogg music.ogg)
E2E_TITLE='Zelmur!'

E2E_PASSED=0
E2E_FAILED=0
E2E_TMP=''
E2E_PIDFILE=''
XVFB_PID=''
WM_PID=''
GAME_PID=''
GAME_DIR=''
GAME_WIN=''
GAME_WINDOW_MS=''
GAME_STATUS=''
GAME_START_NS=''
GAME_FRAMES=''

# --- Reporting ------------------------------------------------------------

pass() {
    E2E_PASSED=$((E2E_PASSED + 1))
    echo "PASS: $*"
}

fail() {
    E2E_FAILED=$((E2E_FAILED + 1))
    echo "FAIL: $*"
}

info() { echo "  $*"; }

# check MESSAGE COMMAND...: passes when the command succeeds.
check() {
    local message=$1
    shift
    if "$@"; then pass "$message"; else fail "$message"; fi
}

e2e_finish() {
    echo "$E2E_PASSED passed, $E2E_FAILED failed"
    if [ "$E2E_FAILED" -eq 0 ] && [ "$E2E_PASSED" -gt 0 ]; then exit 0; fi
    exit 1
}

# A failure that leaves nothing more worth checking.
e2e_abort() {
    fail "$*"
    e2e_finish
}

# --- Set-up and clean-up --------------------------------------------------

e2e_setup() {
    if [ $# -ne 1 ] || [ ! -x "$1" ] || [ -d "$1" ]; then
        echo "usage: bash $0 PATH-TO-ZELMUR-BINARY (got: ${*:-nothing})"
        e2e_abort "no runnable zelmur binary given"
    fi
    ZELMUR="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    # The real game with a watcher of its frames (tests/e2e/stills/stills.cpp).
    STILLS="$(dirname "$ZELMUR")/tests/zelmur_stills"

    local tool
    local sink_tools=()
    sink_uses_pulse && sink_tools=(pulseaudio parec pactl)
    for tool in Xvfb xdotool xwininfo xprop xev sox od timeout "${sink_tools[@]}" "${E2E_TOOLS[@]:-}"; do
        [ -z "$tool" ] && continue
        command -v "$tool" >/dev/null || e2e_abort "required tool missing: $tool"
    done
    local sound
    for sound in "${E2E_SOUNDS[@]}"; do
        [ -s "$E2E_REPO/assets/$sound" ] || e2e_abort "missing sound file assets/$sound"
    done

    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/zelmur-e2e.XXXXXX") || e2e_abort "mktemp failed"
    SINK_TMP=$E2E_TMP
    E2E_PIDFILE="$E2E_TMP/pids"
    : >"$E2E_PIDFILE"
    # The game reads its settings at start: each test plays with the
    # defaults, whatever the one who runs it has set in ~/.config.
    export XDG_CONFIG_HOME="$E2E_TMP/config"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    # If this script is killed outright its EXIT trap does not run: the
    # watchdog then stops what the script started and removes the scratch.
    local script_pid=$$ tmp=$E2E_TMP pidfile=$E2E_PIDFILE
    (
        while kill -0 "$script_pid" 2>/dev/null; do sleep 0.5; done
        # shellcheck disable=SC2046
        kill -KILL $(cat "$pidfile" 2>/dev/null) 2>/dev/null
        rm -rf "$tmp"
    ) </dev/null >/dev/null 2>&1 &
    E2E_WATCHDOG=$!
}

track_pid() { echo "$1" >>"$E2E_PIDFILE"; }

untrack_pid() {
    local rest
    rest=$(grep -vx "$1" "$E2E_PIDFILE" || true)
    printf '%s\n' "$rest" >"$E2E_PIDFILE"
}

# stop_pid PID: asks politely, then forcefully, and reaps the process.
stop_pid() {
    local pid=$1 i
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; untrack_pid "$pid"; return 0; }
    for i in $(seq 1 20); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    untrack_pid "$pid"
}

e2e_cleanup() {
    {
        stop_pid "$GAME_PID"
        sink_stop
        stop_pid "$WM_PID"
        stop_pid "$XVFB_PID"
        # Whatever else a script started and tracked.
        local pid
        for pid in $(cat "$E2E_PIDFILE" 2>/dev/null); do stop_pid "$pid"; done
        kill -KILL "${E2E_WATCHDOG:-}" 2>/dev/null
        wait "${E2E_WATCHDOG:-}" 2>/dev/null
        [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
    } >/dev/null 2>&1
}

# --- X server and window manager -----------------------------------------

# x_display_taken N: display N has a server, or is claimed for one: its lock
# file or socket file is in /tmp, or its abstract socket, where clients look
# first, is held in this network namespace (from any root or mount namespace).
x_display_taken() {
    [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
        grep -qE " @?/tmp/\.X11-unix/X$1\$" /proc/net/unix
}

# x_display_note NUMBER WHAT: logs the display a server took and the ones
# below it that were taken.
x_display_note() {
    local n taken=''
    for n in $(seq 0 $(($1 - 1))); do x_display_taken "$n" && taken="$taken :$n"; done
    info "$2 on :$1${taken:+ (taken, so passed over:$taken)}"
}

# start_x [XVFB-ARGUMENT...]: starts Xvfb on a free display (it reports the
# number itself, having skipped any whose lock file or sockets are taken),
# with any extra arguments, and exports DISPLAY.
start_x() {
    local numfile="$E2E_TMP/display" i attempt
    # Each test's network has its display numbers to itself, so tests side by
    # side often take the same one, and an X server compiles its keymap into
    # a file named after its number (/var/lib/xkb/server-0.xkm): two servers
    # starting at once can read each other's half-written file and end
    # ("Failed to activate virtual core keyboard"). Such a start is tried again.
    for attempt in 1 2 3; do
        : >"$numfile"
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" 3>"$numfile" \
            </dev/null >"$E2E_TMP/xvfb.log" 2>&1 &
        XVFB_PID=$!
        track_pid "$XVFB_PID"
        # Ready within a second; a machine busy with other tests may take many.
        for i in $(seq 1 1200); do
            [ -s "$numfile" ] && break
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
        [ -s "$numfile" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null && break
        info "Xvfb ended as it started ($(grep -m 1 -E '\(EE\) [^ ]' "$E2E_TMP/xvfb.log" | tail -c 120)): started again"
        wait "$XVFB_PID" 2>/dev/null
        untrack_pid "$XVFB_PID"
    done
    [ -s "$numfile" ] || e2e_abort "Xvfb did not start: $(tail -n 3 "$E2E_TMP/xvfb.log")"
    DISPLAY=":$(tr -dc 0-9 <"$numfile")"
    export DISPLAY
    x_display_note "${DISPLAY#:}" "Xvfb"
    timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 || e2e_abort "cannot reach X display $DISPLAY"
}

# Starts openbox, so that windows get activated and close requests are sent,
# and returns once it has shown a window of its own. Openbox claims the screen
# (and wmctrl sees it) before it has read its configuration and theme, which
# on a fresh machine waits for the font caches to be built; a window that
# asks to be shown in that time is never shown, and SFML then waits for it
# for ever. So a probe window goes first, again until one shows.
start_wm() {
    local _ probe start=$(now_ms) probes=0
    command -v openbox >/dev/null || e2e_abort "required tool missing: openbox"
    command -v wmctrl >/dev/null || e2e_abort "required tool missing: wmctrl"
    openbox --sm-disable </dev/null >"$E2E_TMP/openbox.log" 2>&1 &
    WM_PID=$!
    track_pid "$WM_PID"
    for _ in $(seq 1 1200); do
        wmctrl -m >/dev/null 2>&1 && break
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.05
    done
    wmctrl -m >/dev/null 2>&1 || e2e_abort "openbox did not start: $(tail -n 3 "$E2E_TMP/openbox.log")"
    while [ $(($(now_ms) - start)) -lt 60000 ]; do
        probes=$((probes + 1))
        xev -name "zelmur-wm-probe-$probes" >/dev/null 2>&1 &
        probe=$!
        for _ in $(seq 1 50); do
            if xdotool search --onlyvisible --name "^zelmur-wm-probe-$probes\$" >/dev/null 2>&1; then
                stop_pid "$probe"
                info "openbox shows windows after $(($(now_ms) - start)) ms; probe windows asked for: $probes"
                return 0
            fi
            kill -0 "$WM_PID" 2>/dev/null || break 2
            sleep 0.1
        done
        stop_pid "$probe"
    done
    e2e_abort "openbox showed no window in $(($(now_ms) - start)) ms: $(tail -n 3 "$E2E_TMP/openbox.log")"
}

# --- Scratch folders, sound files and audio configuration -----------------

# new_run_dir NAME: a fresh folder holding the game's three sound files.
new_run_dir() {
    local dir="$E2E_TMP/$1" sound
    rm -rf "$dir"
    mkdir -p "$dir"
    for sound in "${E2E_SOUNDS[@]}"; do cp "$E2E_REPO/assets/$sound" "$dir/"; done
    echo "$dir"
}

# seeded_bytes SEED COUNT: the same COUNT pseudo-random bytes for the same SEED.
seeded_bytes() {
    local escaped
    escaped=$(awk -v x="$1" -v n="$2" 'BEGIN {
        for (i = 0; i < n; i++) {
            x = (x * 69069 + 1) % 4294967296
            printf "\\x%02x", int(x / 16777216)
        }
    }')
    printf '%b' "$escaped"
}

# wav_finalised FILE: the RIFF and data sizes in the header match the file,
# which OpenAL Soft's wave writer only does when the device is closed (until
# then both read 0xffffffff).
wav_finalised() {
    local file=$1 size
    [ -f "$file" ] || return 1
    size=$(stat -c %s "$file")
    od -An -v -t u1 -N 512 "$file" | awk -v size="$size" '
        { for (i = 1; i <= NF; i++) b[n++] = $i }
        function u32(p) { return b[p] + 256 * (b[p + 1] + 256 * (b[p + 2] + 256 * b[p + 3])) }
        function tag(p) { return sprintf("%c%c%c%c", b[p], b[p + 1], b[p + 2], b[p + 3]) }
        END {
            if (n < 12 || tag(0) != "RIFF" || tag(8) != "WAVE" || u32(4) != size - 8) exit 1
            for (p = 12; p + 8 <= n; p += 8 + len + len % 2) {
                len = u32(p + 4)
                if (tag(p) == "data") exit !(len == size - p - 8)
            }
            exit 1
        }'
}

# wav_stat FILE FIELD: one number from sox's statistics ("RMS", "Maximum",
# "Length"); reads a capture that is still being written, too.
wav_stat() {
    sox --ignore-length "$1" -n stat 2>&1 | awk -v f="$2" '$1 == f { print $NF; exit }'
}

# rms_windows WAV: the RMS of every tenth of a second of a capture, one a line.
rms_windows() {
    sox --ignore-length "$1" -t dat - 2>/dev/null | awk '
        /^;/ { if ($0 ~ /Sample Rate/) rate = $NF; next }
        { t = $1; n = int(t * 10); s = 0; for (i = 2; i <= NF; i++) s += $i * $i; sum[n] += s; cnt[n] += NF - 1; if (n > last) last = n }
        END { for (i = 0; i <= last; i++) printf "%.6f\n", cnt[i] ? sqrt(sum[i] / cnt[i]) : 0 }'
}

# first_heard WAV: the second of the capture at which its first tenth of a
# second louder than the caller's AUDIBLE (RMS) begins; nothing if none is.
first_heard() {
    rms_windows "$1" | awk -v audible="$AUDIBLE" '$1 > audible { printf "%.1f\n", (NR - 1) / 10; exit }'
}

# silent_stretch WAV THRESHOLD: reads the capture's tenths of a second as
# "sound, a silent stretch (RMS under THRESHOLD), sound again" and prints:
# the longest silent stretch (s) after the first sound, its RMS, the RMS
# before it and the RMS after it (0 where there is nothing before or after).
# The silence before the first sound is the game starting, which a busy
# machine makes longer than any pause.
silent_stretch() {
    rms_windows "$1" | awk -v silent="$2" '
        { r[NR] = $1 }
        END {
            best = 0; run = 0; heard = 0
            for (i = 1; i <= NR; i++) {
                if (r[i] >= silent) { heard = 1; run = 0 }
                else if (heard) { run++; if (run > best) { best = run; end = i } }
            }
            start = end - best + 1
            for (i = 1; i <= NR; i++) {
                if (i < start) { b += r[i] ^ 2; nb++ } else if (i > end) { a += r[i] ^ 2; na++ } else { s += r[i] ^ 2; ns++ }
            }
            printf "%.1f %.6f %.6f %.6f\n", best / 10, ns ? sqrt(s / ns) : 1, nb ? sqrt(b / nb) : 0, na ? sqrt(a / na) : 0
        }'
}

# float_cmp A OP B: compares decimal numbers, e.g. float_cmp "$rms" '>' 0.01
float_cmp() {
    awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN {
        if (a == "" || b == "") exit 1
        if (op == ">") exit !(a + 0 > b + 0)
        if (op == "<") exit !(a + 0 < b + 0)
        exit 1
    }'
}

# --- The game -------------------------------------------------------------

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_heard WAV: polls the growing capture while the game runs, until
# something louder than the caller's AUDIBLE is in it (two minutes at most:
# the limit only stops a game that went wrong). Sets PEAK (its loudest sample
# so far) and HEARD_MS (the milliseconds it took; empty if nothing).
wait_heard() {
    local started
    started=$(now_ms)
    HEARD_MS=''
    PEAK=''
    while game_alive && [ $(($(now_ms) - started)) -lt 120000 ]; do
        PEAK=$(wav_stat "$1" Maximum)
        if float_cmp "${PEAK:-0}" '>' "$AUDIBLE"; then
            HEARD_MS=$(($(now_ms) - started))
            return 0
        fi
        sleep 0.25
    done
    return 1
}

# wait_until SECONDS COMMAND...: runs COMMAND every 20 ms until it succeeds
# while the game runs, and once more when it has ended or SECONDS have
# passed (a limit that only a game gone wrong reaches); its status.
wait_until() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        if ! game_alive || [ "$SECONDS" -ge "$end" ]; then
            "$@"
            return
        fi
        sleep 0.02
    done
}

# game_start DIR [VAR=value...]: starts the game in DIR with extra environment.
# Audio variables from the caller's environment are left out, so that each
# run uses only the audio output it names (audio_sink.sh).
game_start() {
    local dir=$1
    shift
    game_launch "$dir" "$ZELMUR" "$@"
}

# split_env_words [ENV-WORD...] [-- ARGUMENT...]: the env(1) words into
# ENV_WORDS and the game's arguments after "--" into GAME_ARGS.
split_env_words() {
    ENV_WORDS=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        ENV_WORDS+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    GAME_ARGS=("$@")
}

# game_launch DIR PROGRAM [VAR=value...] [-- ARGUMENT...]: as game_start,
# with another program (a test build of the game) and arguments.
game_launch() {
    local program=$2
    GAME_DIR=$1
    shift 2
    split_env_words "$@"
    GAME_WIN=''
    GAME_STATUS=''
    GAME_FRAMES=''
    GAME_START_NS=$(date +%s%N)
    (
        cd "$GAME_DIR" || exit 127
        for variable in "${SINK_VARIABLES[@]}"; do unset "$variable"; done
        exec env "${ENV_WORDS[@]}" "$program" "${GAME_ARGS[@]}" </dev/null >"$GAME_DIR/stdout" 2>"$GAME_DIR/stderr"
    ) &
    GAME_PID=$!
    track_pid "$GAME_PID"
}

# game_start_counted DIR [ENV-WORD...] [-- ARGUMENT...]: as game_start, with
# the stills build, which counts the frames it shows (frames_shown), so that
# a test waits for the game's own frames rather than for time.
game_start_counted() {
    local dir=$1 frames
    shift
    [ -x "$STILLS" ] || e2e_abort "no stills build at $STILLS (build the tests)"
    E2E_COUNTED=$((${E2E_COUNTED:-0} + 1))
    frames="$E2E_TMP/frames-$E2E_COUNTED"
    mkdir -p "$frames"
    game_launch "$dir" "$STILLS" STILLS_DIR="$frames" STILLS_COUNT=1 "$@"
    GAME_FRAMES=$frames
}

# frames_shown: the pictures the counted run has shown so far.
frames_shown() {
    local shown=0
    [ -n "$GAME_FRAMES" ] || e2e_abort "frames counted of a run not started with game_start_counted"
    { read -r shown _ <"$GAME_FRAMES/count"; } 2>/dev/null
    echo "${shown:-0}"
}

# frames_reach N: the counted run has shown N pictures.
frames_reach() { [ "$(frames_shown)" -ge "$1" ]; }

# wait_frames N: waits until the counted run has shown N more pictures than
# it had; false if it ended or stopped showing them (paused, say) first.
wait_frames() {
    local want
    want=$(($(frames_shown) + $1))
    wait_until 120 frames_reach "$want"
}

# game_run DIR SECONDS [ENV-WORD...] [-- ARGUMENT...]: runs the game in DIR
# to its end, given the env(1) words (VAR=value, -u VAR) and the arguments,
# with core dumps on, so that a crash leaves its core file in DIR. Sets
# GAME_STATUS ("hung" if it ran past SECONDS and was stopped).
game_run() {
    local dir=$1 seconds=$2 variable
    shift 2
    split_env_words "$@"
    GAME_DIR=$dir
    (
        cd "$dir" || exit 127
        ulimit -c unlimited 2>/dev/null || ulimit -c "$(ulimit -H -c)"
        for variable in "${SINK_VARIABLES[@]}"; do unset "$variable"; done
        exec timeout -k 2 "$seconds" env "${ENV_WORDS[@]}" "$ZELMUR" "${GAME_ARGS[@]}" \
            </dev/null >"$dir/stdout" 2>"$dir/stderr"
    )
    GAME_STATUS=$?
    [ "$GAME_STATUS" = 124 ] && GAME_STATUS=hung
}

# check_output LABEL FILE EXPECTED: the file holds exactly the expected text.
check_output() {
    if [ "$(cat "$2")" = "$3" ]; then
        pass "$1"
    else
        fail "$1"
        info "expected: $(printf '%s' "$3" | head -c 400)"
        info "got:      $(head -c 400 "$2")"
    fi
}

# check_no_core LABEL: the run that just ended left no core file in its folder.
check_no_core() {
    local cores
    cores=$(find "$GAME_DIR" -maxdepth 1 -name 'core*' | head -n 3)
    check "$1: no core file left${cores:+ (found: $cores)}" [ -z "$cores" ]
}

# windows_watch / windows_made: counts the windows made on the display between
# the two calls, as the X server reports them to a watcher of the root
# window (with no window manager, which would add frames). A window of the
# watch's own marks each end: once the watcher has written the first, it
# hears of every window made after it; once it has written the second, of
# every window made before it.
windows_watch() {
    WINDOWS_LOG="$E2E_TMP/windows.$RANDOM"
    xev -root -event substructure >"$WINDOWS_LOG" 2>&1 &
    WINDOWS_PID=$!
    track_pid "$WINDOWS_PID"
    windows_mark || e2e_abort "the window watcher on $DISPLAY reported no window in a minute"
    WINDOWS_FROM=$MARK_LINE
}

windows_made() {
    windows_mark || e2e_abort "the window watcher on $DISPLAY stopped reporting windows"
    stop_pid "$WINDOWS_PID"
    awk -v from="$WINDOWS_FROM" -v to="$MARK_LINE" -v mark="$E2E_MARK_SIZE" '
        /^CreateNotify/ { header = NR; next }
        header == NR - 1 && header > from && header < to && $0 !~ mark { n++ }
        END { print n + 0 }' "$WINDOWS_LOG"
}

# The marking windows' size: a width of its own for each, a height no other
# window has.
E2E_MARK_SIZE=', width 1[0-9]+, height 177$'

# windows_mark: makes marking windows, each a little longer unanswered than
# the last (the watcher starts hearing of windows some moment after it
# starts), until the watcher reports one; sets MARK_LINE to the line of the
# log that does.
windows_mark() {
    local start=$SECONDS patience=10 pid i line size
    while [ $((SECONDS - start)) -lt 60 ]; do
        E2E_MARKS=$((${E2E_MARKS:-0} + 1))
        size="width $((1000 + E2E_MARKS)), height 177"
        xev -geometry "$((1000 + E2E_MARKS))x177" >/dev/null 2>&1 &
        pid=$!
        for i in $(seq 1 "$patience"); do
            line=$(awk -v size="$size" '
                /^CreateNotify/ { header = NR; next }
                header == NR - 1 && index($0, size) { print header; exit }' "$WINDOWS_LOG")
            if [ -n "$line" ]; then
                stop_pid "$pid"
                MARK_LINE=$line
                return 0
            fi
            sleep 0.02
        done
        stop_pid "$pid"
        [ "$patience" -lt 250 ] && patience=$((patience * 2))
    done
    return 1
}

game_alive() { [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; }

# game_wait_window [SECONDS]: waits for the visible window titled exactly
# "Zelmur!"; sets GAME_WIN and GAME_WINDOW_MS (time since launch) and logs the
# wait. The window shows within a second or so; the limit (60 s unless told)
# only allows for a machine made very busy by other work, such as several
# fresh roots at once.
game_wait_window() {
    local limit=$((${1:-60} * 1000)) start win outcome
    start=$((GAME_START_NS / 1000000))
    while :; do
        win=$(xdotool search --onlyvisible --name "^${E2E_TITLE}\$" 2>/dev/null | head -n 1)
        if [ -n "$win" ]; then
            outcome=shown
            break
        fi
        if ! game_alive; then
            outcome='the game ended'
            break
        fi
        if [ $(($(now_ms) - start)) -ge "$limit" ]; then
            outcome='no window by the limit'
            break
        fi
        sleep 0.02
    done
    GAME_WINDOW_MS=$(($(now_ms) - start))
    info "window wait: $GAME_WINDOW_MS ms ($outcome)"
    GAME_WIN=$win
    [ -n "$win" ]
}

# game_servers: the servers at the other end of the running game's Unix
# sockets (socket name and program), as ss lists them; tells whether the game
# reached this test's X server or another.
game_servers() {
    ss -xpn 2>/dev/null | awk -v pid="pid=$GAME_PID," '
        { local_of[$6] = $5 " " $9 }
        index($9, pid) { peers[$8] = 1 }
        END {
            for (p in peers) if (p in local_of) { printf "%s%s", sep, local_of[p]; sep = "; " }
            if (sep == "") printf "nothing"
        }'
}

# game_why_no_window: after game_wait_window failed, ends the run and puts
# the reason in GAME_WHY.
game_why_no_window() {
    local status
    if [ -n "$XVFB_PID" ] && ! kill -0 "$XVFB_PID" 2>/dev/null; then
        game_stop
        GAME_WHY="the X server (Xvfb) is gone: $(tail -n 2 "$E2E_TMP/xvfb.log" | tr '\n' ' ')"
    elif game_alive; then
        # What the game does meanwhile: SFML spins until its window is
        # shown, so a window that was asked for and never shown shows as a
        # busy game with an unmapped window.
        local state ticks win
        ticks=$(cpu_ticks "$GAME_PID")
        sleep 1
        state="CPU $(($(cpu_ticks "$GAME_PID") - ticks))% of a core; connected to: $(game_servers);"
        state="$state windows so named on $DISPLAY:"
        for win in $(xdotool search --name "^${E2E_TITLE}\$" 2>/dev/null); do
            state="$state $(xwininfo -id "$win" 2>/dev/null | awk '/Map State/ { print $3 }')"
        done
        game_stop
        GAME_WHY="no visible window titled \"$E2E_TITLE\" in time ($state)"
    else
        wait "$GAME_PID" 2>/dev/null
        status=$?
        untrack_pid "$GAME_PID"
        GAME_PID=''
        GAME_WHY="the game ended (status $status) before its window showed; stderr: $(head -c 300 "$GAME_DIR/stderr" | tr '\n' ' ')"
    fi
}

# game_focus: gives the window the keyboard focus (activation through the
# window manager when one runs), so that XTEST key presses reach it.
game_focus() {
    if [ -n "$WM_PID" ]; then
        timeout 5 xdotool windowactivate --sync "$GAME_WIN" >/dev/null 2>&1
    else
        timeout 5 xdotool windowfocus --sync "$GAME_WIN" >/dev/null 2>&1
    fi
}

# game_keys KEY...: real key presses (XTEST) into the focused game window.
game_keys() {
    game_focus || return 1
    timeout 5 xdotool key --delay 20 "$@" >/dev/null 2>&1
}

# game_keys_taken KEY...: game_keys into a counted run, then two of its
# frames: the second began after the keys were sent, so it has taken them in.
game_keys_taken() {
    game_keys "$@" && wait_frames 2
}

# game_click: a real left click in the middle of the window.
game_click() {
    game_focus || return 1
    timeout 5 xdotool mousemove --window "$GAME_WIN" 400 300 click 1 >/dev/null 2>&1
}

# game_wait_exit [SECONDS]: waits for the game to end and sets GAME_STATUS;
# a game still running after the limit (a minute unless told: a game ends
# within a second of being asked, a busy machine's within a few) is killed
# and reported as "hung".
game_wait_exit() {
    local limit=$((${1:-60} * 1000)) start
    start=$(now_ms)
    while game_alive && [ $(($(now_ms) - start)) -lt "$limit" ]; do sleep 0.02; done
    if game_alive; then
        stop_pid "$GAME_PID"
        GAME_STATUS=hung
    else
        wait "$GAME_PID" 2>/dev/null
        GAME_STATUS=$?
        untrack_pid "$GAME_PID"
    fi
    GAME_EXIT_MS=$(($(now_ms) - start))
    GAME_PID=''
}

# game_stop: ends a run that went wrong before its own checks.
game_stop() {
    stop_pid "$GAME_PID"
    GAME_PID=''
}

# game_quit_escape: Escape, then wait for the end (GAME_STATUS).
game_quit_escape() {
    if ! game_keys Escape; then
        GAME_STATUS='focus failed'
        game_stop
        return 1
    fi
    game_wait_exit
}

# highlight_lane PNG WIDTH HEIGHT [SCALE]: in a screenshot of the game window,
# the lane whose rim shows the white highlight (14 lanes, the tunnel at rest),
# or -1; SCALE is the picture's in the window (1 unless told).
highlight_lane() {
    convert "$1" -channel RGB -separate -evaluate-sequence min -threshold 60% \
        -transparent black sparse-color:- 2>/dev/null | tr ' ' '\n' |
        awk -F, -v w="$2" -v h="$3" -v s="${4:-1}" '
            BEGIN { sx = 0.9649174750423314; sy = 0.9618322963073747; pi = atan2(0, -1); best = -1 }
            NF >= 2 {
                u = ($1 - w / 2) / (1.8 * sx * s); v = ($2 - h / 2) / (sy * s)
                r = sqrt(u * u + v * v)
                if (r < 175 || r > 215) next
                a = atan2(v, u) * 180 / pi; if (a < 0) a += 360
                count[int(a / (360 / 14) + 0.5) % 14]++
            }
            END { for (l in count) if (best < 0 || count[l] > count[best]) best = l; print best }'
}

# cpu_ticks PID: user + system time used so far, in clock ticks.
cpu_ticks() {
    # Fields after the parenthesised command name: state is 1st, utime 12th, stime 13th.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# peak_rss_kb PID: the largest resident set so far (VmHWM).
peak_rss_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# What on stderr means a crash or an unclean end rather than a library's
# ordinary message ("Failed to open sound file" and the like are fine).
E2E_CRASH_PATTERN='Segmentation|segfault|terminate called|Aborted|core dumped|alc_cleanup|double free|free\(\)|corrupted|stack smashing|AddressSanitizer|LeakSanitizer|runtime error|X Error|BadWindow|BadDrawable|Assertion|pure virtual'

crash_lines() { grep -E "$E2E_CRASH_PATTERN" "$1" 2>/dev/null | head -n 5; }

# check_clean_end LABEL [WAVE-FILE]: one check that the run which just ended
# did so with status 0, without a crash message on stderr or a core file,
# printed nothing on stdout and, given the capture, closed the audio device.
check_clean_end() {
    local label=$1 wave=${2:-} problems=() crashes
    [ "$GAME_STATUS" = 0 ] || problems+=("exit status $GAME_STATUS")
    crashes=$(crash_lines "$GAME_DIR/stderr")
    [ -z "$crashes" ] || problems+=("crash message on stderr: $crashes")
    [ -z "$(find "$GAME_DIR" -maxdepth 1 -name 'core*')" ] || problems+=("core dump left")
    [ ! -s "$GAME_DIR/stdout" ] || problems+=("printed on stdout: $(head -c 200 "$GAME_DIR/stdout")")
    # The capture is complete once its recording ends. Only OpenAL's wave
    # writer tells whether the game closed its device: it completes the
    # header then.
    if [ -n "$wave" ]; then
        sink_capture_done
        if ! sink_uses_pulse && ! wav_finalised "$wave"; then
            problems+=("audio device not closed (wave header not completed)")
        fi
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        local closed=''
        [ -n "$wave" ] && ! sink_uses_pulse && closed=', audio device closed'
        pass "$label: clean end (status 0$closed)"
    else
        local joined
        joined=$(printf '%s; ' "${problems[@]}")
        fail "$label: ${joined%; }"
    fi
}
