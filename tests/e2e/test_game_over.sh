#!/usr/bin/env bash
# A replay's end that can be seen, read from screenshots of the window at the
# picture's own size: short recorded games (one lost, one quit) watched four
# times as fast hold the last picture of play with the card of the game (its
# heading, score and level as recorded) until Escape, and the whole progress
# line along the bottom. (A lost game's card on the title, and its replay's
# start, are read in test_record_game_over.sh, which loses a game anyway.)
# About 10 s.
# Usage: bash test_game_over.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
source "$(dirname "$0")/card_text.sh"
E2E_TOOLS=(import convert)
e2e_setup "$@"
source "$(dirname "$0")/replays.sh"
start_x
sink_silent_env || e2e_abort "no audio output"

# progress_lit SHOT: yellow pixels along the bottom row the line is drawn on.
progress_lit() {
    convert "$E2E_TMP/$1.png" -crop 800x1+0+598 +repage -channel B -negate +channel \
        -channel RGB -separate -evaluate-sequence min -threshold 70% \
        -format '%[fx:int(w*h*mean+0.5)]\n' info: 2>/dev/null | tail -n 1
}

# --- A replay's end, watched -------------------------------------------------
# Short recorded games of a scripted player (tests/checker/make_replays.cpp):
# one lost at level 1, one quit in play; each watched four times as fast.
MAKE_REPLAYS="$(dirname "$ZELMUR")/tests/checker/zelmur_make_replays"
[ -x "$MAKE_REPLAYS" ] || e2e_abort "no zelmur_make_replays beside the game (build the tests)"
made=$(new_run_dir made)
"$MAKE_REPLAYS" "$made" >"$made/list" || e2e_abort "the replays could not be made"

# watch_to_end FILE HEADING: the replay watched fast to its last frame, then
# its held picture read.
watch_to_end() {
    local file=$1 heading=$2 name score level total lit
    name=$(basename "$file" .zlmr)
    read -r _ _ total score level < <(grep "^$name.zlmr " "$made/list")
    dir=$(new_run_dir "watched-$name")
    mkdir "$dir/signals"
    game_launch "$dir" "$STILLS" "${SILENT_ENV[@]}" STILLS_DIR="$dir/signals" STILLS_COUNT=1 -- --replay "$file"
    if ! game_wait_window; then
        game_why_no_window
        fail "$name: $GAME_WHY"
        return
    fi
    game_keys f
    all_played() { [ "$(played_frames "$dir/signals")" = "$total" ]; }
    wait_until 120 all_played
    check "$name: every one of its $total frames played ($(played_frames "$dir/signals"))" all_played
    # The end's picture: looked at until its card shows, then held a second.
    shoot_until "$name-end" card_seen "$heading" "$score" "$level"
    two_shots "$name"
    check "$name: the end's picture holds (${CHANGED:-?} pixels changed in 1 s)" [ "${CHANGED:-1}" -eq 0 ]
    check "$name: the card over the last picture, as recorded: $heading, score $score, level $level (read: $(card_seen "$name-b" "$heading" "$score" "$level"; echo "$CARD_SAID"))" \
        card_seen "$name-b" "$heading" "$score" "$level"
    # The reader tells one number from another: the next score does not read.
    card_reads "$name-b" 1 "score $((score + 1))"
    check "$name: \"score $((score + 1))\" does not read there (read: \"$CARD_READ\")" [ "$CARD_READ" != "score $((score + 1))" ]
    lit=$(progress_lit "$name-b")
    check "$name: the progress line runs along the whole bottom (${lit:-?} of 800 pixels)" [ "${lit:-0}" -ge 790 ]
    check "$name: not the title the game over brings back (brightest grey of the title's name $(title_lit "$name-b"))" \
        [ "$(title_lit "$name-b")" -lt 10 ]
    game_quit_escape
    check_clean_end "$name"
}
watch_to_end "$made/game-over.zlmr" "game over"
watch_to_end "$made/quit-in-play.zlmr" "game quit"
e2e_finish
