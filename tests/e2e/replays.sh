# Helpers for the tests of kept games (--record) and replays (--replay).
# Sourced after lib.sh and e2e_setup.
#
# The stills build (tests/zelmur_stills, tests/e2e/stills/stills.cpp) is the
# real game with a watcher of its frames: at the frames named in STILLS_HOLD
# it makes held-N in STILLS_DIR and holds, its picture on screen, until the
# test removes the file; with STILLS_COUNT=1 it keeps "SHOWN PLAYED" in
# STILLS_DIR/count; with STILLS_STOP_AT_WRITE=STEP it makes writing-STEP
# and waits for ever at that step of writing a kept game.

[ -x "$STILLS" ] || e2e_abort "no stills build at $STILLS (build the tests)"
KEPT_NAME='^zelmur-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}-score-[0-9]+(-[0-9]+)?\.zlmr$'

# wait_file FILE [SECONDS]: waits while the game runs until FILE is there
# (120 s at most: the limit only stops a game that went wrong).
wait_file() {
    local limit=$((${2:-120} * 1000)) start
    start=$(now_ms)
    while [ ! -e "$1" ]; do
        game_alive || return 1
        [ $(($(now_ms) - start)) -lt "$limit" ] || return 1
        sleep 0.02
    done
}

# held SIGNALS N: waits for the stills build to hold at frame N.
held() { wait_file "$1/held-$2"; }

# go_on SIGNALS N: lets it go on from frame N.
go_on() { rm -f "$1/held-$2"; }

# kept_files DIR: the files in DIR that bear a kept game's name, one a line.
kept_files() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -E "$KEPT_NAME" | sort; }

# other_files DIR: every other file in DIR, one a line.
other_files() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -vE "$KEPT_NAME" | sort; }

# accepted FILE: the game reads FILE as a replay and plays it through to
# its digest: without a display it says only that it has none (status 1),
# which it checks after the replay.
accepted() {
    local out
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$ZELMUR" --replay "$1" 2>&1 </dev/null)
    [ $? = 1 ] && [[ $out == "zelmur: there is no display"* ]]
}

# watched DIR FILE: the real game shows FILE in a window, and
# Escape ends it with status 0.
watched() {
    local dir=$1 file=$2
    game_launch "$dir" "$ZELMUR" "${SILENT_ENV[@]}" -- --replay "$file"
    if ! game_wait_window; then
        game_why_no_window
        info "$GAME_WHY"
        return 1
    fi
    game_quit_escape
    [ "$GAME_STATUS" = 0 ]
}

# played_frames SIGNALS: the frames of rules the stills build has played.
played_frames() { awk '{ print $2 }' "$1/count" 2>/dev/null; }
shown_frames() { awk '{ print $1 }' "$1/count" 2>/dev/null; }

# replay_frames FILE: the frames of rules a replay file holds, read from its
# header (docs/replay-format.md): past the magic, the format, the version and
# the seed, the count of numbers drawn and the start byte, the frames' count.
replay_frames() {
    od -An -v -tu1 -N 64 "$1" | awk '
        { for (i = 1; i <= NF; i++) b[n++] = $i }
        function varint(   value, shift) {
            value = 0; shift = 1
            while (at < n) { value += (b[at] % 128) * shift; shift *= 128; if (b[at++] < 128) return value }
            return -1
        }
        END { at = 12; varint(); at++; print varint() }'
}
