#!/usr/bin/env bash
# The game ends with status 0 on Escape and on the window manager's close
# request (WM_DELETE_WINDOW), at the title and during play, at moments from
# the instant the window shows to past the cannon's first shot. Each run mixes
# real audio into a recorded output (audio_sink.sh), so quitting also has to
# stop the music stream; on SFML 2, OpenAL's wave writer completes its header
# only when the device is closed, which makes it a witness of a clean end.
# Usage: bash test_exit.sh PATH-TO-ZELMUR
E2E_TOOLS=(openbox wmctrl)
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
start_x
start_wm

# How a run is started and how long it lasts before the quit, in seconds of
# the game's frames (20 a second: the same moment of the game on a busy
# machine, whose frames come later):
#   title  - left at the title screen
#   space  - Space starts play
#   click  - a mouse click starts play
#   burst  - Space and the quit key in one burst (start and quit in one frame)
# The cannon first fires on the 101st frame of play (some 5 s).
ESCAPE_CASES=(
    "title 0"
    "title 0.2"
    "title 0.8"
    "title 2"
    "burst 0"
    "space 0.3"
    "space 1"
    "space 2.5"
    "click 1.2"
    "space 7"
    # Moments drawn once from a seeded generator, so a failure can be replayed.
    "title 3.3"
    "space 4.1"
    "click 5.6"
)
CLOSE_CASES=(
    "title 0.3"
    "title 1.5"
    "space 1"
    "click 2.5"
    "title 0.05"
    "space 3.7"
    "space 6.4"
)

# run_case HOW START DELAY: one launch; sets $label and leaves GAME_STATUS.
run_case() {
    local how=$1 start=$2 delay=$3
    label="$how: $start, quit after ${delay} s"
    local dir frames
    dir=$(new_run_dir "run-$how-$start-$delay")
    sink_capture_env "$dir" || e2e_abort "no audio capture"
    game_start_counted "$dir" "${CAPTURE_ENV[@]}"
    if ! game_wait_window; then
        game_why_no_window
        fail "$label: $GAME_WHY"
        GAME_STATUS='no window'
        return
    fi
    case $start in
        space) game_keys space ;;
        click) game_click ;;
    esac
    frames=$(awk -v s="$delay" 'BEGIN { printf "%d", s * 20 + 0.5 }')
    [ "$frames" -gt 0 ] && wait_frames "$frames"
    if [ "$start" = burst ] && [ "$how" = escape ]; then
        game_keys space Escape
        game_wait_exit
    elif [ "$how" = escape ]; then
        game_quit_escape
    else
        # wmctrl asks openbox, which sends WM_DELETE_WINDOW to the game.
        if ! timeout 5 wmctrl -F -c "$E2E_TITLE"; then
            GAME_STATUS='wmctrl failed'
            game_stop
        else
            game_wait_exit
        fi
    fi
    check_clean_end "$label" "$dir/out.wav"
    info "status $GAME_STATUS, ended ${GAME_EXIT_MS:-?} ms after the request"
}

escape_statuses=()
for c in "${ESCAPE_CASES[@]}"; do
    # shellcheck disable=SC2086
    run_case escape $c
    escape_statuses+=("$GAME_STATUS")
done

close_statuses=()
for c in "${CLOSE_CASES[@]}"; do
    # shellcheck disable=SC2086
    run_case close $c
    close_statuses+=("$GAME_STATUS")
done

info "exit statuses after Escape (${#escape_statuses[@]} launches): ${escape_statuses[*]}"
info "exit statuses after the close request (${#close_statuses[@]} launches): ${close_statuses[*]}"
e2e_finish
