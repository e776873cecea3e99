#!/usr/bin/env bash
# On a Wayland desktop the game runs through Xwayland, as most desktops now
# start X programs: Weston (headless, no screen needed) with its Xwayland.
# The window is 800x600 and titled "Zelmur!", Space starts play, Right moves
# the lane, the music is heard through the real audio output, and Escape
# quits with status 0.
# Usage: bash test_wayland.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
E2E_TOOLS=(weston Xwayland import convert)
e2e_setup "$@"

# --- The Wayland desktop --------------------------------------------------
runtime="$E2E_TMP/runtime"
mkdir -m 700 "$runtime"
socket="zelmur-e2e-$$"
log="$E2E_TMP/weston.log"
# Weston puts Xwayland's socket file there, and fails without the folder.
mkdir -p -m 1777 /tmp/.X11-unix 2>/dev/null
# Weston 12 and later name the backend without its file name.
backend=headless
weston --help 2>&1 | grep -q 'headless-backend\.so' && backend=headless-backend.so
XDG_RUNTIME_DIR=$runtime weston --backend="$backend" --width=1280 --height=1024 --xwayland \
    --socket="$socket" --idle-time=0 --log="$log" </dev/null >/dev/null 2>&1 &
WESTON_PID=$!
track_pid "$WESTON_PID"
# Weston starts Xwayland when the first X program connects, on the display it
# announces: within a second, a busy machine's within a few; the minute only
# stops a Weston that went wrong.
display=''
started=$SECONDS
while [ $((SECONDS - started)) -lt 60 ]; do
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" 2>/dev/null | tail -n 1)
    [ -n "$display" ] && break
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.05
done
[ -n "$display" ] || e2e_abort "Weston offered no X display: $(tail -n 5 "$log" 2>/dev/null | tr '\n' ' ')"
info "$(weston --version 2>&1), backend $backend"
x_display_note "${display#:}" "Weston's Xwayland"
export DISPLAY=$display XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket

# --- The game -------------------------------------------------------------
dir=$(new_run_dir wayland)
sink_capture_env "$dir" || e2e_abort "no audio capture"
game_start_counted "$dir" "${CAPTURE_ENV[@]}"
if ! game_wait_window; then
    game_why_no_window
    e2e_abort "$GAME_WHY"
fi
pass "window titled \"$E2E_TITLE\" appeared through Xwayland"
westons_xwayland() { pgrep -P "$WESTON_PID" -x Xwayland >/dev/null; }
check "Weston's own Xwayland serves the window" westons_xwayland

geometry=$(xwininfo -id "$GAME_WIN" 2>/dev/null | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
check "window is 800x600 (got $geometry)" [ "$geometry" = 800x600 ]
name=$(xdotool getwindowname "$GAME_WIN" 2>/dev/null)
check "WM_NAME is exactly \"$E2E_TITLE\" (got \"$name\")" [ "$name" = "$E2E_TITLE" ]

# Weston's headless backend has no seat, so Xwayland gives no window the
# keyboard focus and XTEST key presses reach nobody: the keys are sent to the
# game's window itself, which X delivers as any key press.
# Where xdotool cannot send a key, what it said, whether the game and
# Weston's Xwayland still run, the game's last words and Weston's are kept in
# SEND_KEY_WHY for the failure's own message, and the key goes again: a game
# that has ended or lost its window fails each time.
SEND_KEY_WHY=''
# send_key KEY [XDOTOOL-COMMAND]: the key pressed and let go, or with
# "keydown" only pressed.
send_key() {
    local attempt output status
    for attempt in 1 2 3; do
        output=$(timeout 5 xdotool "${2:-key}" --window "$GAME_WIN" "$1" 2>&1) && return 0
        status=$?
        SEND_KEY_WHY="xdotool did not send $1 ($attempt tries, status $status: $(tr '\n' ' ' <<<"$output" | cut -c1-200));"
        SEND_KEY_WHY+=" the game $(game_alive && echo runs || echo has ended),"
        SEND_KEY_WHY+=" Xwayland $(westons_xwayland && echo runs || echo has ended);"
        SEND_KEY_WHY+=" window: $(xwininfo -id "$GAME_WIN" 2>&1 | grep -E 'Map State|rror' | tr '\n' ' ' | cut -c1-120);"
        SEND_KEY_WHY+=" game's stderr ends: $(tail -n 2 "$GAME_DIR/stderr" 2>/dev/null | tr '\n' ' ' | cut -c1-200);"
        SEND_KEY_WHY+=" Weston's log ends: $(tail -n 3 "$log" 2>/dev/null | tr '\n' ' ' | cut -c1-300)"
        info "$SEND_KEY_WHY"
        sleep 1
    done
    return 1
}
# lane_now: the highlighted lane two of the game's frames on, once what was
# sent before has been taken in.
lane_now() {
    wait_frames 2
    timeout 60 import -window "$GAME_WIN" "$E2E_TMP/lane.png" 2>/dev/null
    highlight_lane "$E2E_TMP/lane.png" 800 600
}

title_a=$(lane_now)
title_b=$(lane_now)
info "title screen: the highlight circles by itself (lanes $title_a, $title_b)"
send_key space
start=$(lane_now)
still=$(lane_now)
check "Space starts play: the highlight stands still (lane $start, then $still)" \
    test "$start" -ge 0 -a "$start" = "$still"
send_key Right
moved=$(lane_now)
check "Right moves one lane (lane $start to $moved)" [ "$moved" = $(((start + 1) % 14)) ]

sleep 2
# The game quits as Escape goes down and its window goes with it: a release
# sent after that reached no window, and xdotool failed with BadWindow
# although the game had ended cleanly. So only the press is sent.
sent=yes
send_key Escape keydown || sent=no
game_wait_exit
[ "$sent" = yes ] || GAME_STATUS="Escape not sent (the game's own status: $GAME_STATUS): $SEND_KEY_WHY"
info "Escape to exit: ${GAME_EXIT_MS:-?} ms, status $GAME_STATUS"
check_clean_end "Escape in play" "$dir/out.wav"

rms=$(wav_stat "$dir/out.wav" RMS)
length=$(wav_stat "$dir/out.wav" Length)
info "capture: ${length:-?} s, RMS ${rms:-?}"
check "music heard through the audio output (RMS ${rms:-?} > 0.01)" float_cmp "${rms:-0}" '>' 0.01
e2e_finish
