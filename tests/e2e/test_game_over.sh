#!/usr/bin/env bash
# The game over that can be seen, read from screenshots of the window at the
# picture's own size:
#   lost      - a game started with Space and lost without a key (some 40 s):
#               the title that comes back says "game over", the game's score
#               and its level, those the kept file of the game holds
#   play      - Space: play starts, and the card is gone
#   the start - that game's replay, after three seconds of title, shows
#               first the title's last second before play
#   the end   - short recorded games (one lost, one quit) watched four times
#               as fast: the last picture of play holds the card of the game
#               (its heading, score and level as recorded) until Escape, and
#               the whole progress line along the bottom
# About 65 s, most of it the game being lost.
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

# name_lit SHOT: the brightest channel where the title's name stands; its
# colour is random, but all three channels under 6 once in some 75,000 frames.
name_lit() {
    convert "$E2E_TMP/$1.png" -crop 160x21+320+20 +repage -channel RGB -separate \
        -evaluate-sequence max -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}

# --- A game lost ------------------------------------------------------------
dir=$(new_run_dir lost)
mkdir "$dir/games"
game_start_counted "$dir" "${SILENT_ENV[@]}" -- --record games
game_wait_window || { game_why_no_window; e2e_abort "lost: $GAME_WHY"; }
# Three seconds on the title first: its replay starts to be watched at the
# title's last second.
wait_frames 60
read -r _ title_frames <"$GAME_FRAMES/count"
game_keys_taken space || e2e_abort "play did not start"
wait_for_title
[ -n "$LOST" ] || e2e_abort "the game was not lost, or the title did not come back"
kept=''
kept_now() {
    kept=$(kept_files "$dir/games")
    [ -n "$kept" ]
}
wait_until 60 kept_now || e2e_abort "the lost game was not kept"
replay="$dir/games/$kept"
read -r end score level <<<"$(replay_end_values "$replay")"
info "lost after $LOST s: $kept, its end $end, score $score, level $level"
[ "$end" = 0 ] && [[ $kept == *"-score-$score"* ]] || e2e_abort "the kept file's tail does not read (end $end, score $score)"
# The card is there from the first frame of the title on; a second look, a
# few frames on, shows it stays.
wait_frames 5
shoot title
check "lost: the title says the game's end, score and level (read: $(card_seen title "game over" "$score" "$level"; echo "$CARD_SAID"))" \
    card_seen title "game over" "$score" "$level"
lit=$(name_lit title)
check "lost: the title's own name is still there (its brightest channel ${lit:-?})" [ "${lit:-0}" -gt 5 ]

# --- Play again ---------------------------------------------------------------
game_keys_taken space || fail "the second game did not start"
wait_frames 2
shoot playing
card_reads playing 0 "game over"
check "play: the card is gone (its first line reads \"$CARD_READ\")" [ "$CARD_READ" != "game over" ]
game_quit_escape
check_clean_end "lost"

# --- The lost game's replay, from its start ---------------------------------
# The first picture shown is the title's, a second (20 frames) before play
# began: the frames before it were played unseen.
dir=$(new_run_dir start)
mkdir "$dir/signals"
game_launch "$dir" "$STILLS" "${SILENT_ENV[@]}" STILLS_DIR="$dir/signals" STILLS_HOLD=1 -- --replay "$replay"
game_wait_window || { game_why_no_window; e2e_abort "start: $GAME_WHY"; }
if held "$dir/signals" 1; then
    first=$(cat "$dir/signals/held-1")
    shoot start
    go_on "$dir/signals" 1
    # Space was pressed after $title_frames frames and taken in at the next
    # frame or the one after.
    check "start: the first picture shown is frame $first of the replay, a second before play began (Space after frame $title_frames)" \
        [ "$first" -ge $((title_frames - 20)) -a "$first" -le $((title_frames - 20 + 3)) ]
    lit=$(name_lit start)
    check "start: that picture is the title's (its name's brightest channel ${lit:-?})" [ "${lit:-0}" -gt 5 ]
else
    fail "start: the replay never showed its first picture"
fi
game_quit_escape
check_clean_end "start"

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
    # The end's picture is shown once the last frame has been counted.
    sleep 0.3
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
