#!/usr/bin/env bash
# Playing the real game: the highlight circles by itself on the title screen,
# a click starts play, the arrow keys, the wheel and dragging move the
# highlight (dragging also in a resized window), the firing effect is heard,
# and after a game lost without input the title returns with the music on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
E2E_TOOLS=(import convert)
e2e_setup "$@"
start_x
sink_silent_env || e2e_abort "no audio output"

# lane_now [WIDTH HEIGHT]: the highlighted lane in a screenshot taken two of
# the counted run's frames on, once whatever was sent before has been taken in.
lane_now() {
    wait_frames 2
    shoot lane
    highlight_lane "$E2E_TMP/lane.png" "${1:-800}" "${2:-600}"
}

# spoke_point LANE WIDTH HEIGHT: where spoke LANE meets the rim, in window pixels.
spoke_point() {
    awk -v l="$1" -v w="$2" -v h="$3" 'BEGIN {
        t = l * 360 / 14 * atan2(0, -1) / 180
        printf "%d %d\n", w / 2 + cos(t) * 0.9649174750423314 * 1.8 * 170 + 0.5,
                          h / 2 + sin(t) * 0.9618322963073747 * 170 + 0.5 }'
}

# drag_to LANE WIDTH HEIGHT: moves the held pointer over spoke LANE.
drag_to() {
    local x y
    read -r x y <<<"$(spoke_point "$1" "$2" "$3")"
    xdotool mousemove --window "$GAME_WIN" "$x" "$y" >/dev/null 2>&1
}

# --- Steering -------------------------------------------------------------
dir=$(new_run_dir steer)
game_start_counted "$dir" "${SILENT_ENV[@]}"
game_wait_window || e2e_abort "no window"
wait_frames 10
# One lane a frame: after a whole turn of 14 frames the highlight is back
# where it was, so two readings may show the same lane; it moves if any of a
# few readings, a frame further apart each time, differ.
lanes=()
for gap in 0 1 2 3 4; do
    [ "$gap" -gt 0 ] && wait_frames "$gap"
    lanes+=("$(lane_now)")
    [ "$(printf '%s\n' "${lanes[@]}" | sort -u | wc -l)" -ge 2 ] && break
done
info "title: highlight on lanes ${lanes[*]}"
check "title: the highlight moves by itself (lanes ${lanes[*]})" \
    [ "$(printf '%s\n' "${lanes[@]}" | grep -c '^-')" -eq 0 \
    -a "$(printf '%s\n' "${lanes[@]}" | sort -u | wc -l)" -ge 2 ]

game_click && wait_frames 2
shoot clicked
check "a click starts play: the title line is gone" [ "$(title_lit clicked)" -lt 10 ]
start=$(lane_now)
check "play: the highlight stands still (lane $start)" [ "$start" = "$(lane_now)" ]

game_keys Right
check "Right moves one lane up" [ "$(lane_now)" = $(((start + 1) % 14)) ]
game_keys Left Left
check "Left moves one lane down" [ "$(lane_now)" = $(((start + 13) % 14)) ]
# Walk down to lane 0, then once more: the highlight wraps to lane 13.
steps=$(((start + 13) % 14))
[ "$steps" -gt 0 ] && game_keys $(printf 'Left %.0s' $(seq 1 "$steps"))
check "Left at lane 0 wraps to lane 13" [ "$(lane_now)" = 0 ] && game_keys Left
check "... and lands on lane 13" [ "$(lane_now)" = 13 ]
game_keys Right
check "Right at lane 13 wraps to lane 0" [ "$(lane_now)" = 0 ]

xdotool mousemove --window "$GAME_WIN" 400 100 click --repeat 3 --delay 60 4 >/dev/null 2>&1
check "the wheel up three steps gives lane 3" [ "$(lane_now)" = 3 ]
xdotool click --repeat 5 --delay 60 5 >/dev/null 2>&1
check "the wheel down five steps wraps to lane 12" [ "$(lane_now)" = 12 ]

read -r x y <<<"$(spoke_point 2 800 600)"
xdotool mousemove --window "$GAME_WIN" "$x" "$y" mousedown 1 >/dev/null 2>&1
for lane in 5 10 7; do
    drag_to "$lane" 800 600
    check "dragging over spoke $lane takes lane $lane" [ "$(lane_now)" = "$lane" ]
done
xdotool mouseup 1 >/dev/null 2>&1
drag_to 2 800 600
check "moving without a button keeps lane 7" [ "$(lane_now)" = 7 ]

xdotool windowsize "$GAME_WIN" 1000 700
# Dragging is read against the picture at its new size.
shoot_until resized tunnel_centred 1000 700 || info "the tunnel never showed centred in 1000x700"
read -r x y <<<"$(spoke_point 0 1000 700)"
xdotool mousemove --window "$GAME_WIN" "$x" "$y" mousedown 1 >/dev/null 2>&1
for lane in 4 11; do
    drag_to "$lane" 1000 700
    check "resized to 1000x700: dragging over spoke $lane takes lane $lane" \
        [ "$(lane_now 1000 700)" = "$lane" ]
done
xdotool mouseup 1 >/dev/null 2>&1
game_quit_escape
check_clean_end "steering run"

# --- The firing effect is heard --------------------------------------------
# Silent music, so that whatever the capture holds comes from the effects.
dir=$(new_run_dir fire)
: >"$dir/music.ogg"
sink_capture_env "$dir" || e2e_abort "no audio capture"
game_start "$dir" "${CAPTURE_ENV[@]}"
game_wait_window || e2e_abort "no window for the firing run"
sleep 1.5
game_keys space
# The cannon fires first on the 101st frame of play, a little over 5 s on a
# quiet machine and later on a busy one: the capture is read until the effect
# is heard, for up to two minutes.
# capture_peak TRIM...: the loudest sample of the capture within sox's trim
# (read while it is still being written, so its header's length is ignored).
capture_peak() {
    sox --ignore-length "$dir/out.wav" -n trim "$@" stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'
}
fired() { float_cmp "$(capture_peak 6)" '>' 0.05 || { sleep 0.5; return 1; }; }
wait_until 120 fired
game_quit_escape
check_clean_end "firing run"
title_peak=$(capture_peak 0 1.4)
play_peak=$(capture_peak 6)
info "capture peaks: title ${title_peak}, play from 6 s ${play_peak}"
check "nothing is heard on the title screen with silent music" float_cmp "$title_peak" '<' 0.01
check "the firing effect is heard once play has run 5 s" float_cmp "$play_peak" '>' 0.05

# --- A game lost without input, and the music afterwards --------------------
dir=$(new_run_dir gameover)
sink_capture_env "$dir" || e2e_abort "no audio capture"
game_start_counted "$dir" "${CAPTURE_ENV[@]}"
game_wait_window || e2e_abort "no window for the game-over run"
# Looked for once play has started: the title is there until Space is taken in.
game_keys_taken space
wait_for_title
check "a game without input ends and the title returns (after ${LOST:-more than 300} s)" [ -n "$LOST" ]
sleep 3
game_quit_escape
check_clean_end "game-over run"
tail_rms=$(sox "$dir/out.wav" -n reverse trim 0 2.5 stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')
info "RMS of the last 2.5 s, after the game over: $tail_rms"
check "the music is still heard after the game over" float_cmp "$tail_rms" '>' 0.02
e2e_finish
