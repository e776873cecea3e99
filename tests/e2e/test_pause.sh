#!/usr/bin/env bash
# Pausing the real game:
#   title    - P on the title does nothing: the title goes on moving and no
#              "paused" shows
#   pause    - P during play holds the picture (two screenshots a second
#              apart are equal) with "paused" at the centre, the music falls
#              silent, and the paused game costs under 1 % of a core; P
#              resumes: the picture moves and the music is heard again
#   focus    - another window taking the focus (a window manager and a second
#              client on the same display) pauses play; the game does not
#              resume when it gets the focus back, Space does
# Usage: bash test_pause.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
E2E_TOOLS=(import convert compare)
e2e_setup "$@"
start_x

AUDIBLE=0.01   # RMS of the real music is about 0.1
SILENT=0.001
MAX_PAUSED_CPU=1   # per cent of one core

# start_playing DIR [ENV...]: a counted game in DIR, its window shown and
# play started with Space; false (with a failure) if it never showed.
start_playing() {
    local name
    name=$(basename "$1")
    game_start_counted "$@"
    if ! game_wait_window; then
        game_why_no_window
        fail "$name: $GAME_WHY"
        return 1
    fi
    game_keys_taken space
}

# --- P on the title -------------------------------------------------------
sink_silent_env || e2e_abort "no audio output"
dir=$(new_run_dir title)
game_start_counted "$dir" "${SILENT_ENV[@]}"
if game_wait_window; then
    # Taken in two frames on, or never if P held the title.
    game_keys_taken p
    two_shots title 20
    check "title: P does nothing, the title goes on moving (${CHANGED:-?} pixels changed in 20 frames)" \
        [ "${CHANGED:-0}" -gt 100 ]
    check "title: no \"paused\" at the centre (${WHITE:-?} white pixels)" [ "${WHITE:-1}" -lt 20 ]
    game_quit_escape
    check_clean_end "title"
else
    game_why_no_window
    fail "title: $GAME_WHY"
fi

# --- P during play: picture, sound, CPU, and P again -----------------------
dir=$(new_run_dir pause)
sink_server_capture_env "$dir" || e2e_abort "no audio capture"
if start_playing "$dir" "${CAPTURE_ENV[@]}"; then
    wait_frames 40
    two_shots playing 20
    moving=$CHANGED
    game_keys p
    # The pause is timed from the picture that shows it, which comes after
    # the game has taken P in: the music falls silent from then on.
    shoot_until paused-now paused_shown
    paused_at=$(now_ms)
    two_shots paused
    check "P during play: the picture holds (${CHANGED:-?} pixels changed in 1 s)" [ "${CHANGED:-1}" -eq 0 ]
    check "P during play: \"paused\" at the centre (${WHITE:-?} white pixels)" [ "${WHITE:-0}" -ge 40 ]
    ticks=$(cpu_ticks "$GAME_PID")
    start=$(now_ms)
    sleep 10
    used=$(($(cpu_ticks "$GAME_PID") - ticks))
    elapsed=$(($(now_ms) - start))
    cpu=$(awk -v t="$used" -v hz="$(getconf CLK_TCK)" -v ms="$elapsed" 'BEGIN { printf "%.2f", 100 * t / hz / (ms / 1000) }')
    info "CPU while paused: $cpu% of one core over $((elapsed / 1000)) s"
    check "paused: under $MAX_PAUSED_CPU % of a core (${cpu}%)" float_cmp "$cpu" '<' "$MAX_PAUSED_CPU"
    two_shots paused-later
    check "paused for 11 s: still the same picture (${CHANGED:-?} pixels changed)" \
        [ "$(pixels_differing paused-a paused-later-b)" -eq 0 ]
    game_keys p
    paused_ms=$(($(now_ms) - paused_at))
    # Frames again once P is taken in; none while the game stays paused.
    wait_frames 2
    two_shots resumed 20
    check "P again resumes: the picture moves (${moving:-?} pixels changed in 20 frames before the pause, ${CHANGED:-?} after)" \
        [ "${CHANGED:-0}" -gt 100 ]
    check "P again resumes: \"paused\" is gone (${WHITE:-?} white pixels)" [ "${WHITE:-99}" -lt 20 ]
    sleep 2
    run_ms=$(($(now_ms) - GAME_START_NS / 1000000))
    game_quit_escape
    sink_capture_done
    check_clean_end "pause"
    paused_s=$(awk -v ms="$paused_ms" 'BEGIN { printf "%.1f", ms / 1000 }')
    read -r stretch quiet before after <<<"$(silent_stretch "$dir/out.wav" "$SILENT")"
    length=$(wav_stat "$dir/out.wav" Length)
    info "capture: ${length:-?} s of a $((run_ms / 1000)) s run paused for $paused_s s; its longest silence ${stretch:-?} s at RMS ${quiet:-?}; RMS ${before:-?} before it, ${after:-?} after"
    check "paused: the music falls silent (${stretch:-?} s of RMS ${quiet:-?} < $SILENT in a pause of $paused_s s)" \
        float_cmp "${stretch:-0}" '>' "$(awk -v p="$paused_s" 'BEGIN { print p - 2 }')"
    check "before the pause the music is heard (RMS ${before:-?} > $AUDIBLE)" float_cmp "${before:-0}" '>' "$AUDIBLE"
    check "after P the music is heard again (RMS ${after:-?} > $AUDIBLE)" float_cmp "${after:-0}" '>' "$AUDIBLE"
fi

# --- Another window takes the focus ---------------------------------------
start_wm
sink_silent_env || e2e_abort "no audio output"
dir=$(new_run_dir focus)
if start_playing "$dir" "${SILENT_ENV[@]}"; then
    wait_frames 20
    xev -name zelmur-other-window >/dev/null 2>&1 &
    other=$!
    track_pid "$other"
    other_win=''
    other_shown() {
        other_win=$(xdotool search --onlyvisible --name '^zelmur-other-window$' 2>/dev/null | head -n 1)
        [ -n "$other_win" ]
    }
    wait_until 60 other_shown
    check "a second client's window shows" [ -n "$other_win" ]
    timeout 5 xdotool windowactivate --sync "$other_win" >/dev/null 2>&1
    shoot_until unfocused-now paused_shown
    two_shots unfocused
    check "another window in front: the game's picture holds (${CHANGED:-?} pixels changed in 1 s)" \
        [ "${CHANGED:-1}" -eq 0 ]
    check "another window in front: \"paused\" shows (${WHITE:-?} white pixels)" [ "${WHITE:-0}" -ge 40 ]
    # The game has the focus back once the window manager says so; a game
    # that resumed on it would move within the second watched.
    game_focus
    sleep 0.5
    two_shots refocused
    check "the focus back: the game stays paused until the player resumes (${CHANGED:-?} pixels changed, ${WHITE:-?} white pixels of the word)" \
        [ "${CHANGED:-1}" -eq 0 -a "${WHITE:-0}" -ge 40 ]
    game_keys_taken space
    two_shots spaced 20
    check "Space resumes (${CHANGED:-?} pixels changed in 20 frames)" [ "${CHANGED:-0}" -gt 100 ]
    stop_pid "$other"
    game_quit_escape
    check_clean_end "focus"
fi

e2e_finish
