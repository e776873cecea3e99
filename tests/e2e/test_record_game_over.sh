#!/usr/bin/env bash
# Keeping games across a game over with --record DIR: a game started with
# Space, steered a little and then lost (its last life, some 40 s on) is
# kept at its game over while the session goes on; the next game, started
# from the title that the game over brought back and quit with Escape, is
# kept too. Exactly two files, both whole (the game reads each as a replay
# and plays it to its digest: the second from the game over that began it).
# About 45 s, most of it the first game being lost.
# Usage: bash test_record_game_over.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
E2E_TOOLS=(import convert)
e2e_setup "$@"
source "$(dirname "$0")/replays.sh"
start_x
sink_silent_env || e2e_abort "no audio output"

dir=$(new_run_dir game-over)
mkdir "$dir/games"
game_start_counted "$dir" "${SILENT_ENV[@]}" -- --record games
game_wait_window || { game_why_no_window; e2e_abort "$GAME_WHY"; }
# Space taken in: a frame of play has been played.
game_keys_taken space || e2e_abort "play did not start"
game_keys Right Right Left
# Some 40 s on a quiet machine, longer on a busy one, whose frames take
# longer; the limit only stops a game that went wrong.
wait_for_title
check "the first game is lost and the title is back (after ${LOST:-more than 300} s)" [ -n "$LOST" ]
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
game_keys_taken space || fail "the second game did not start"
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
e2e_finish
