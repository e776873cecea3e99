#!/usr/bin/env bash
# Keeping games with --record DIR:
#   refused  - a DIR that is missing, a file, or cannot be written into, and
#              --record with --replay: status 2, a plain message on stderr,
#              no window
#   nothing  - without --record a game played and quit writes nothing (the
#              working folder and HOME as before); with it, a session quit
#              on the title keeps nothing
#   kept     - a game started with Space, steered with the arrows and quit
#              with Escape leaves exactly one file in DIR, named by the date,
#              the time and the score, which --replay shows
#   killed   - the game killed (SIGKILL) at each step of writing a kept game
#              leaves no file under a game's name unless it is whole: before
#              the rename at most the hidden temporary file, which a later
#              start with --record removes once it is an hour old
#   lost DIR - DIR taken away during play: the game says which game it could
#              not keep once its window has closed, status 0
# About 25 s.
# Usage: bash test_record.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
E2E_TOOLS=(import convert)
e2e_setup "$@"
source "$(dirname "$0")/replays.sh"
start_x
sink_silent_env || e2e_abort "no audio output"

# play_and_quit DIR KEYS...: once the window of the counted run shows, Space
# starts play; once it has been taken in (a frame of play has been played)
# the keys are pressed and Escape quits. Sets GAME_STATUS.
play_and_quit() {
    local dir=$1
    shift
    if ! game_wait_window; then
        game_why_no_window
        fail "$(basename "$dir"): $GAME_WHY"
        return 1
    fi
    game_keys_taken space
    [ $# -gt 0 ] && game_keys "$@"
    game_quit_escape
}

# --- Refused: nothing opens ------------------------------------------------
dir=$(new_run_dir refused)
: >"$dir/a-file"
mkdir "$dir/locked"
chmod 0500 "$dir/locked"
locked="$dir/locked"
# Root writes into any folder of a disk; /sys takes no new files from anyone.
if touch "$locked/probe" 2>/dev/null; then
    rm -f "$locked/probe"
    locked=/sys
    touch /sys/zelmur-probe 2>/dev/null && { rm -f /sys/zelmur-probe; locked=''; }
fi
windows_watch
# arguments; expected stderr
while IFS=';' read -r arguments want_err; do
    read -r -a words <<<"$arguments"
    want_err=${want_err//\\n/$'\n'}
    game_run "$dir" 10 "${SILENT_ENV[@]}" -- "${words[@]}"
    check "$arguments: status 2 (got $GAME_STATUS)" [ "$GAME_STATUS" = 2 ]
    check_output "$arguments: stderr says why" "$dir/stderr" "$want_err"
done <<EOF_CASES
--record $dir/missing;zelmur: cannot record into $dir/missing: No such file or directory
--record $dir/a-file;zelmur: cannot record into $dir/a-file: it is not a folder
--record $dir/a-file/games;zelmur: cannot record into $dir/a-file/games: Not a directory
--record;zelmur: --record needs a folder\nTry 'zelmur --help'.
--record $dir --replay $dir/a-file;zelmur: --record and --replay cannot go together (watching records nothing)\nTry 'zelmur --help'.
EOF_CASES
if [ -n "$locked" ]; then
    game_run "$dir" 10 "${SILENT_ENV[@]}" -- --record "$locked"
    check "a folder that takes no files ($locked): status 2 (got $GAME_STATUS)" [ "$GAME_STATUS" = 2 ]
    check_output "a folder that takes no files: stderr says why" "$dir/stderr" \
        "zelmur: cannot record into $locked: Permission denied"
else
    info "no folder here refuses root its files: that case is left out"
fi
made=$(windows_made)
check "refused: no window made ($made)" [ "$made" = 0 ]
check "refused: nothing written into the folders named" \
    [ -z "$(find "$dir/locked" -mindepth 1)" -a ! -e "$dir/missing" ]

# --- Nothing without --record ----------------------------------------------
dir=$(new_run_dir nothing)
mkdir "$dir/home"
before=$(cd "$dir" && find . | sort)
game_start_counted "$dir" "${SILENT_ENV[@]}" HOME="$dir/home"
if play_and_quit "$dir" Right Left; then
    check_clean_end "played without --record"
    # Libraries keep files of their own in HOME for any program that uses
    # them: Mesa its compiled shaders (~/.cache/mesa_shader_cache*, Debian 13
    # on), PulseAudio's client its cookie (~/.config/pulse, where SFML 3 plays
    # through it). They are the libraries', not the game's.
    after=$(cd "$dir" && find . | grep -vxE '\./(stdout|stderr)' |
        grep -vxE '\./home/\.cache(/mesa_shader_cache[^/]*(/.*)?)?|\./home/\.config(/pulse(/.*)?)?' | sort)
    new=$(comm -13 <(echo "$before") <(echo "$after") | head -n 3 | tr '\n' ' ')
    check "without --record nothing new in the working folder or HOME${new:+ ($new)}" [ -z "$new" ]
fi
mkdir "$dir/games"
game_launch "$dir" "$ZELMUR" "${SILENT_ENV[@]}" -- --record games
if game_wait_window; then
    game_quit_escape
    check_clean_end "quit on the title with --record"
    check "quit on the title: nothing kept ($(ls -A "$dir/games" | head -n 3 | tr '\n' ' '))" \
        [ -z "$(ls -A "$dir/games")" ]
else
    game_why_no_window
    fail "title with --record: $GAME_WHY"
fi

# --- Kept: one whole file for the game played ------------------------------
dir=$(new_run_dir kept)
mkdir "$dir/games"
day_before=$(date +%Y-%m-%d)
game_start_counted "$dir" "${SILENT_ENV[@]}" -- --record games
if play_and_quit "$dir" Right Right Left; then
    check_clean_end "kept"
    kept=$(kept_files "$dir/games")
    others=$(other_files "$dir/games")
    info "kept: ${kept:-nothing}"
    check "kept: exactly one file under a game's name" [ "$(echo "$kept" | grep -c .)" = 1 ]
    check "kept: nothing else in the folder${others:+ ($others)}" [ -z "$others" ]
    day=$(echo "$kept" | sed -E 's/^zelmur-([0-9-]{10}).*/\1/')
    check "kept: named by today's date ($day)" [ "$day" = "$day_before" -o "$day" = "$(date +%Y-%m-%d)" ]
    [ -n "$kept" ] && check "kept: --replay shows it, and Escape ends with status 0" \
        watched "$dir" "$dir/games/$kept"
fi

# --- Killed while writing ---------------------------------------------------
# The stills build holds at frames 20 and 40 (Space, then Escape) and stops
# at the step named, to be killed there.
stale=''
for step in opened written synced named; do
    dir=$(new_run_dir "killed-$step")
    mkdir "$dir/games" "$dir/signals"
    game_launch "$dir" "$STILLS" "${SILENT_ENV[@]}" STILLS_DIR="$dir/signals" STILLS_HOLD="20 40" \
        STILLS_STOP_AT_WRITE="$step" -- --record games
    if ! game_wait_window || ! held "$dir/signals" 20; then
        game_why_no_window
        fail "killed $step: ${GAME_WHY:-never held at frame 20}"
        continue
    fi
    game_keys space
    go_on "$dir/signals" 20
    held "$dir/signals" 40 && game_keys Escape
    go_on "$dir/signals" 40
    if ! wait_file "$dir/signals/writing-$step" 30; then
        fail "killed $step: the game did not reach that step of the write"
        game_stop
        continue
    fi
    kill -KILL "$GAME_PID"
    game_wait_exit 2>/dev/null  # without the shell's word on the killed job
    kept=$(kept_files "$dir/games")
    others=$(other_files "$dir/games")
    if [ "$step" = named ]; then
        check "killed once named: one file under a game's name ($kept), nothing else${others:+ ($others)}" \
            [ "$(echo "$kept" | grep -c .)" = 1 -a -z "$others" ]
        check "killed once named: the file is whole: --replay accepts it" accepted "$dir/games/$kept"
    else
        check "killed $step: no file under a game's name${kept:+ ($kept)}" [ -z "$kept" ]
        check "killed $step: at most the hidden temporary file (${others:-none})" \
            [ "$(echo "$others" | grep -c .)" -le 1 -a -z "$(echo "$others" | grep -vE '^\.zelmur-[0-9]+-[0-9]+\.part$')" ]
        [ -n "$others" ] && stale="$dir/games/$others"
    fi
done

# A temporary file is removed by a later start with --record only once it
# is an hour old: until then it may be another game's, still writing. The
# folder is looked at before the display is, so no display is needed.
if [ -n "$stale" ]; then
    env -u DISPLAY "$ZELMUR" --record "$(dirname "$stale")" >/dev/null 2>&1 </dev/null
    check "a temporary file left a moment ago stays" [ -e "$stale" ]
    touch -d '2 hours ago' "$stale"
    env -u DISPLAY "$ZELMUR" --record "$(dirname "$stale")" >/dev/null 2>&1 </dev/null
    check "a temporary file left two hours ago is removed" [ ! -e "$stale" ]
else
    fail "no temporary file was left to look at"
fi

# --- The folder taken away during play ---------------------------------------
dir=$(new_run_dir lost-folder)
mkdir "$dir/games"
game_start_counted "$dir" "${SILENT_ENV[@]}" -- --record games
if game_wait_window; then
    rmdir "$dir/games"
    play_and_quit "$dir" Left
    check "folder taken away: status 0 (got $GAME_STATUS)" [ "$GAME_STATUS" = 0 ]
    check_output "folder taken away: says which game it could not keep" "$dir/stderr" \
        "zelmur: could not keep a game of score 0 in games: No such file or directory"
else
    game_why_no_window
    fail "lost folder: $GAME_WHY"
fi

e2e_finish
