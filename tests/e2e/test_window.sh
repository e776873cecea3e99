#!/usr/bin/env bash
# The game opens exactly one visible window, titled "Zelmur!", of 800×600, and
# quits cleanly on Escape. Also reports how long the window takes to appear,
# the CPU share at the title screen and the peak resident memory (these three
# are measurements, not limits). Audio goes to a real capture (audio_sink.sh),
# so the music is really being mixed while the numbers are taken.
# Usage: bash test_window.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
start_x
# As on a desktop: SFML 3 sets the UTF-8 title (_NET_WM_NAME) only where a
# window manager that reads it runs.
start_wm

dir=$(new_run_dir window)
sink_capture_env "$dir" || e2e_abort "no audio capture"
game_start "$dir" "${CAPTURE_ENV[@]}"
if ! game_wait_window; then
    game_why_no_window
    e2e_abort "$GAME_WHY"
fi
pass "window titled \"$E2E_TITLE\" appeared"

count=$(xdotool search --onlyvisible --name "^${E2E_TITLE}\$" 2>/dev/null | wc -l)
check "exactly one visible window with that title (found $count)" [ "$count" -eq 1 ]

# The title as the window manager reads it: the old and the UTF-8 property.
name=$(xdotool getwindowname "$GAME_WIN" 2>/dev/null)
check "WM_NAME is exactly \"$E2E_TITLE\" (got \"$name\")" [ "$name" = "$E2E_TITLE" ]
net_name=$(xprop -id "$GAME_WIN" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
check "_NET_WM_NAME is exactly \"$E2E_TITLE\" (got \"$net_name\")" [ "$net_name" = "$E2E_TITLE" ]

geometry() {
    xwininfo -id "$GAME_WIN" 2>/dev/null | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'
}
size=$(geometry)
check "window is 800x600 (got $size)" [ "$size" = 800x600 ]

# Title screen: CPU share over about 5 s, counted from /proc.
hz=$(getconf CLK_TCK)
t0=$(now_ms)
c0=$(cpu_ticks "$GAME_PID")
sleep 5
if game_alive; then
    c1=$(cpu_ticks "$GAME_PID")
    t1=$(now_ms)
    rss=$(peak_rss_kb "$GAME_PID")
    info "CPU at the title screen: $(awk -v c=$((c1 - c0)) -v hz="$hz" -v ms=$((t1 - t0)) \
        'BEGIN { printf "%.1f%% of one core over %.1f s", 100 * c / hz / (ms / 1000), ms / 1000 }')"
    info "peak RSS (VmHWM): $rss kB ($(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }') MB)"
    pass "game still running after 5 s at the title screen"
else
    fail "game ended by itself at the title screen"
fi

size=$(geometry)
check "window is still 800x600 after 5 s (got $size)" [ "$size" = 800x600 ]

game_quit_escape
info "Escape to exit: ${GAME_EXIT_MS:-?} ms, status $GAME_STATUS"
check_clean_end "Escape at the title" "$dir/out.wav"
e2e_finish
