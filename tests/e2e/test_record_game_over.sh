#!/usr/bin/env bash
# A game lost, kept and seen, with --record DIR:
#   kept      - a game started with Space (after three seconds of title),
#               steered a little and then lost (its last life, some 40 s on)
#               is kept at its game over while the session goes on; the next
#               game, started from the title that the game over brought back
#               and quit with Escape, is kept too. Exactly two files, both
#               whole (the game reads each as a replay and plays it to its
#               digest: the second from the game over that began it)
#   seen      - the title that comes back says "game over", the game's score
#               and its level, those the kept file holds (read from a
#               screenshot glyph by glyph); Space starts play, and the card
#               is gone
#   the start - the lost game's replay shows first the title's last second
#               before play
# About 50 s, most of it the first game being lost.
# Usage: bash test_record_game_over.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
source "$(dirname "$0")/card_text.sh"
E2E_TOOLS=(import convert)
e2e_setup "$@"
source "$(dirname "$0")/replays.sh"
start_x
sink_silent_env || e2e_abort "no audio output"

# name_lit SHOT: the brightest channel where the title's name stands; its
# colour is random, but all three channels under 6 once in some 75,000 frames.
name_lit() {
    convert "$E2E_TMP/$1.png" -crop 160x21+320+20 +repage -channel RGB -separate \
        -evaluate-sequence max -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}

# --- A game lost and kept -----------------------------------------------------
dir=$(new_run_dir game-over)
mkdir "$dir/games"
game_start_counted "$dir" "${SILENT_ENV[@]}" -- --record games
game_wait_window || { game_why_no_window; e2e_abort "$GAME_WHY"; }
# Three seconds on the title first: its replay starts to be watched at the
# title's last second.
wait_frames 60
read -r _ title_frames <"$GAME_FRAMES/count"
# Space taken in: a frame of play has been played.
game_keys_taken space || e2e_abort "play did not start"
game_keys Right Right Left
# Some 40 s on a quiet machine, longer on a busy one, whose frames take
# longer; the limit only stops a game that went wrong.
wait_for_title
check "the first game is lost and the title is back (after ${LOST:-more than 300} s)" [ -n "$LOST" ]
[ -n "$LOST" ] || e2e_abort "the game was not lost, or the title did not come back"
# Written on a thread of its own as the frames go on: looked for until it is
# there (its name comes once it is whole).
kept_at_game_over=''
kept_now() {
    kept_at_game_over=$(kept_files "$dir/games")
    [ -n "$kept_at_game_over" ]
}
wait_until 60 kept_now
check "at the game over, during the session, the lost game is kept (${kept_at_game_over:-nothing})" \
    [ "$(echo "$kept_at_game_over" | grep -c .)" = 1 ]
lost_replay="$dir/games/$kept_at_game_over"

# --- The game over seen on the title ---------------------------------------------
read -r end score level <<<"$(replay_end_values "$lost_replay")"
info "lost after $LOST s: $kept_at_game_over, its end $end, score $score, level $level"
named_score=$(sed -nE 's/.*-score-([0-9]+)(-[0-9]+)?\.zlmr$/\1/p' <<<"$kept_at_game_over")
check "the kept file's tail reads: a game over (end $end) of the score in its name ($named_score, read $score)" \
    [ "$end" = 0 -a "$score" = "$named_score" ]
# The card is there from the first frame of the title on; a second look, a
# few frames on, shows it stays.
wait_frames 5
shoot title
check "lost: the title says the game's end, score and level (read: $(card_seen title "game over" "$score" "$level"; echo "$CARD_SAID"))" \
    card_seen title "game over" "$score" "$level"
lit=$(name_lit title)
check "lost: the title's own name is still there (its brightest channel ${lit:-?})" [ "${lit:-0}" -gt 5 ]

game_keys_taken space || fail "the second game did not start"
wait_frames 2
shoot playing
card_reads playing 0 "game over"
check "play: the card is gone (its first line reads \"$CARD_READ\")" [ "$CARD_READ" != "game over" ]
game_keys Left
game_quit_escape
check_clean_end "two games"

kept=$(kept_files "$dir/games")
others=$(other_files "$dir/games")
info "kept: $(echo $kept)"
check "two games kept, one file each" [ "$(echo "$kept" | grep -c .)" = 2 ]
check "nothing else in the folder${others:+ ($others)}" [ -z "$others" ]
check "the lost game's file is the one kept at its game over" \
    [ "$(echo "$kept" | grep -cxF "$kept_at_game_over")" = 1 ]
for file in $kept; do
    check "$file: whole, a replay that plays to its digest" accepted "$dir/games/$file"
done

# --- The lost game's replay, from its start ---------------------------------
# The first picture shown is the title's, a second (20 frames) before play
# began: the frames before it were played unseen.
dir=$(new_run_dir start)
mkdir "$dir/signals"
game_launch "$dir" "$STILLS" "${SILENT_ENV[@]}" STILLS_DIR="$dir/signals" STILLS_HOLD=1 -- --replay "$lost_replay"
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
e2e_finish
