#!/usr/bin/env bash
# The picture fits the window at any size: on a 1920 x 1080 screen the game's
# window at 800 x 600, at 500 x 300, maximised, in full screen by F11 and back,
# and started with --fullscreen, to play or to watch a kept game, shows the
# whole picture in the largest box of its 4:3 shape, centred between black
# bars, the tunnel at that box's scale;
# a drag takes the lane under the pointer in full screen and at 500 x 300.
# Everything is read from screenshots: the box of lit pixels, and the red
# rim's ends on the picture's middle row and on a column beside its centre.
# Usage: bash test_window_sizes.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
E2E_TOOLS=(import convert wmctrl)
e2e_setup "$@"
SCREEN_W=1920
SCREEN_H=1080
start_x -screen 0 "${SCREEN_W}x${SCREEN_H}x24"
# Maximised and full screen are the window manager's to give.
start_wm
sink_silent_env || e2e_abort "no audio output"

# --- Reading the window and its picture -------------------------------------

# window_size: the game window's inside, "WIDTH HEIGHT".
window_size() {
    xwininfo -id "$GAME_WIN" 2>/dev/null | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }'
}

# size_is W H: the window is that size now.
size_is() { [ "$(window_size)" = "$1 $2" ]; }

# fit W H: where the 800 x 600 picture should stand in a window of W x H, as
# "LEFT TOP WIDTH HEIGHT SCALE": the largest 4:3 box that fits, centred.
fit() {
    awk -v W="$1" -v H="$2" 'BEGIN {
        s = W / 800 < H / 600 ? W / 800 : H / 600
        w = int(800 * s + 0.5); h = int(600 * s + 0.5)
        printf "%d %d %d %d %.6f\n", int((W - w) / 2), int((H - h) / 2), w, h, s
    }'
}

# red_ends SHOT CROP FIELD: the first and last clearly red pixel in the band
# of rows or columns that CROP (ImageMagick geometry) cuts out, by FIELD 1
# (x) or 2 (y).
red_ends() {
    convert "$E2E_TMP/$1.png" -crop "$2" +repage txt:- 2>/dev/null |
        awk -F'[,: ()]+' -v f="$3" '/^[0-9]/ { if ($3 > 120 && $4 < 60 && $5 < 60) {
                                        if (min == "" || $f < min) min = $f; if (max == "" || $f > max) max = $f } }
                                    END { print min, max }'
}

# lit_box SHOT: the box of every pixel that is not black, "LEFT TOP RIGHT BOTTOM"
# (the last column and row lit, inclusive).
lit_box() {
    convert "$E2E_TMP/$1.png" -fuzz 4% -format '%@' info: 2>/dev/null |
        awk -F'[x+]' '{ print $3, $4, $3 + $1 - 1, $4 + $2 - 1 }'
}

# look NAME: three screenshots a frame of the counted run apart, at the
# window's present size, read into the globals below. The highlight, white
# at the rim, moves a lane a frame on the title and may cover the rim's end
# in one frame, never in two running: each end is the farthest of the three.
# Sets W H (the window), BOX_* (the fitted box), S (its scale), LIT_* (the
# lit pixels' box, of all three), RIM_W (the rim's width across the band of
# the picture's middle rows, where its left and right corners are), RIM_H
# (its height across the band of columns 100 picture pixels left of the
# centre, clear of the title above it) and RIM_MID (the middle of its width).
# A band is 10 picture pixels either side: a line's corner may fall between
# two rows, and be drawn in neither.
look() {
    local name=$1 i l r t b x y band left='' right='' top='' bottom='' ll lt lr lb
    read -r W H <<<"$(window_size)"
    read -r BOX_X BOX_Y BOX_W BOX_H S <<<"$(fit "$W" "$H")"
    read -r x y band <<<"$(awk -v ox="$BOX_X" -v oy="$BOX_Y" -v s="$S" \
        'BEGIN { print int(ox + 300 * s), int(oy + 300 * s), int(10 * s + 1) }')"
    LIT_L=$W LIT_T=$H LIT_R=-1 LIT_B=-1
    for i in 1 2 3; do
        [ "$i" -gt 1 ] && wait_frames 1
        shoot "$name-$i"
        read -r l r <<<"$(red_ends "$name-$i" "${W}x$((2 * band + 1))+0+$((y - band))" 1)"
        read -r t b <<<"$(red_ends "$name-$i" "$((2 * band + 1))x${H}+$((x - band))+0" 2)"
        read -r ll lt lr lb <<<"$(lit_box "$name-$i")"
        [ -n "$l" ] && { [ -z "$left" ] || [ "$l" -lt "$left" ]; } && left=$l
        [ -n "$r" ] && { [ -z "$right" ] || [ "$r" -gt "$right" ]; } && right=$r
        [ -n "$t" ] && { [ -z "$top" ] || [ "$t" -lt "$top" ]; } && top=$t
        [ -n "$b" ] && { [ -z "$bottom" ] || [ "$b" -gt "$bottom" ]; } && bottom=$b
        [ -n "$ll" ] || continue
        [ "$ll" -lt "$LIT_L" ] && LIT_L=$ll
        [ "$lt" -lt "$LIT_T" ] && LIT_T=$lt
        [ "$lr" -gt "$LIT_R" ] && LIT_R=$lr
        [ "$lb" -gt "$LIT_B" ] && LIT_B=$lb
    done
    RIM_W=$((${right:-0} - ${left:-0}))
    RIM_H=$((${bottom:-0} - ${top:-0}))
    RIM_MID=$(((${left:-0} + ${right:-0}) / 2))
    info "$name: window ${W}x$H, fitted ${BOX_W}x$BOX_H+$BOX_X+$BOX_Y (scale $S); lit $LIT_L..$LIT_R x $LIT_T..$LIT_B; rim ${RIM_W} wide (${left:-?}..${right:-?} on rows $y±$band), ${RIM_H} high (${top:-?}..${bottom:-?} on columns $x±$band)"
}

# near A B TOLERANCE: |A - B| <= TOLERANCE (decimals).
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && -d <= t) }'; }

# The tolerance for an extent measured at scale S against the 800 x 600 one
# times S: a pixel either end for where the rasteriser puts a line's edge, a
# pixel for the box's rounding to whole pixels, and a picture pixel, the
# line's own width, which a hairline at 800 x 600 and a quad a picture pixel
# wide round differently at each end.
tolerance() { awk -v s="$S" 'BEGIN { printf "%.2f\n", 3 + s }'; }

# check_fitted LABEL: the picture of the last look fills its fitted box and
# nothing else (the bars black, the HUD's corners inside the box and near
# its edges: nothing cut), the rim is centred and at the box's scale.
check_fitted() {
    local label=$1 tol edge want_w want_h
    tol=$(tolerance)
    # The HUD's lines start 10 picture pixels in and the level ends at the
    # edge: every side of the lit box is within 20 picture pixels of the box.
    edge=$(awk -v s="$S" 'BEGIN { print int(20 * s + 2) }')
    check "$label: nothing lit in the bars (lit $LIT_L..$LIT_R x $LIT_T..$LIT_B, box $BOX_X..$((BOX_X + BOX_W - 1)) x $BOX_Y..$((BOX_Y + BOX_H - 1)))" \
        [ "$LIT_L" -ge "$BOX_X" -a "$LIT_T" -ge "$BOX_Y" -a "$LIT_R" -lt $((BOX_X + BOX_W)) -a "$LIT_B" -lt $((BOX_Y + BOX_H)) ]
    check "$label: the whole picture is seen, the HUD at its corners (each side within $edge px of the box)" \
        [ $((LIT_L - BOX_X)) -le "$edge" -a $((LIT_T - BOX_Y)) -le "$edge" \
        -a $((BOX_X + BOX_W - 1 - LIT_R)) -le "$edge" -a $((BOX_Y + BOX_H - 1 - LIT_B)) -le "$edge" ]
    check "$label: the tunnel is centred (rim's middle $RIM_MID, window's $((W / 2)))" near "$RIM_MID" $((W / 2)) 2
    want_w=$(awk -v a="$RIM_W0" -v s="$S" 'BEGIN { printf "%.1f", a * s }')
    want_h=$(awk -v a="$RIM_H0" -v s="$S" 'BEGIN { printf "%.1f", a * s }')
    check "$label: the rim is $RIM_W px wide, $want_w at scale $S (within $tol)" near "$RIM_W" "$want_w" "$tol"
    check "$label: the rim is $RIM_H px high, $want_h at scale $S (within $tol)" near "$RIM_H" "$want_h" "$tol"
}

# shown_at W H: the window is W x H and the picture shows the fitted box's
# full height or width: a frame drawn at the new size (a frame or two after
# the resize on a quiet machine, later on a busy one).
shown_at() {
    local x y w h ll lt lr lb
    size_is "$1" "$2" || return 1
    read -r x y w h _ <<<"$(fit "$1" "$2")"
    shoot sized
    read -r ll lt lr lb <<<"$(lit_box sized)"
    [ -n "$ll" ] && [ "$ll" -ge "$x" ] && [ "$lr" -lt $((x + w)) ] &&
        [ "$lr" -gt $((x + w * 9 / 10)) ] && [ "$lb" -gt $((y + h * 9 / 10)) ]
}

# wait_shown W H: waits for that (a minute at most: only a hang reaches it).
wait_shown() { wait_until 60 shown_at "$1" "$2"; }

# --- The lane under the pointer -------------------------------------------

# lane_lit SHOT: the lane whose rim shows the white highlight in the last
# look's window (14 lanes, the tunnel at rest), or -1; highlight_lane's
# reading, at the picture's scale.
lane_lit() { highlight_lane "$E2E_TMP/$1.png" "$W" "$H" "$S"; }

# lane_now: the lit lane two frames on, once the pointer's move is taken in.
lane_now() {
    wait_frames 2
    shoot lane
    lane_lit lane
}

# drag_over LANE: the held pointer over spoke LANE at the rim, in the window.
drag_over() {
    local x y
    read -r x y <<<"$(awk -v l="$1" -v w="$W" -v h="$H" -v s="$S" 'BEGIN {
        t = l * 360 / 14 * atan2(0, -1) / 180
        printf "%d %d\n", w / 2 + cos(t) * 0.9649174750423314 * 1.8 * 170 * s + 0.5,
                          h / 2 + sin(t) * 0.9618322963073747 * 170 * s + 0.5 }')"
    xdotool mousemove --window "$GAME_WIN" "$x" "$y" >/dev/null 2>&1
}

# check_drags LABEL LANE...: holds the button at the first lane's spoke, then
# drags over each lane in turn; each must be lit.
check_drags() {
    local label=$1 lane
    shift
    drag_over "$1"
    xdotool mousedown 1 >/dev/null 2>&1
    for lane in "$@"; do
        drag_over "$lane"
        check "$label: dragging over spoke $lane takes lane $lane" [ "$(lane_now)" = "$lane" ]
    done
    xdotool mouseup 1 >/dev/null 2>&1
}

# --- One run: 800 x 600, 500 x 300, maximised, full screen and back ---------
dir=$(new_run_dir sizes)
# The game is kept, to be watched in full screen at the end.
mkdir -p "$dir/kept"
game_start_counted "$dir" "${SILENT_ENV[@]}" -- --record "$dir/kept"
if ! game_wait_window; then
    game_why_no_window
    e2e_abort "$GAME_WHY"
fi
wait_frames 5 || e2e_abort "the title shows no frames"
look start
RIM_W0=$RIM_W
RIM_H0=$RIM_H
check "800x600: the window opens at the picture's size (got ${W}x$H)" [ "$W $H" = "800 600" ]
check "800x600: the rim is measured (${RIM_W0} x ${RIM_H0} px)" [ "$RIM_W0" -gt 600 -a "$RIM_H0" -gt 300 ]
check_fitted 800x600

xdotool windowsize "$GAME_WIN" 500 300 >/dev/null 2>&1
wait_shown 500 300
look small
check_fitted 500x300

wmctrl -i -r "$GAME_WIN" -b add,maximized_vert,maximized_horz
maximised() { read -r W H <<<"$(window_size)"; [ "$W" -gt 1800 ] && [ "$H" -gt 900 ] && [ "$H" -lt "$SCREEN_H" ]; }
wait_until 60 maximised
read -r max_w max_h <<<"$(window_size)"
check "maximised: the window fills the screen but its title bar (${max_w}x$max_h)" maximised
wait_shown "$max_w" "$max_h"
look maximised
check_fitted "maximised ${max_w}x$max_h"

game_keys F11
full_screen() { size_is "$SCREEN_W" "$SCREEN_H"; }
wait_until 60 full_screen
check "F11: the window fills the screen, ${SCREEN_W}x$SCREEN_H (got $(window_size | tr ' ' x))" full_screen
state=$(xprop -id "$GAME_WIN" _NET_WM_STATE 2>/dev/null)
check "F11: the window manager holds it full screen ($state)" grep -q _NET_WM_STATE_FULLSCREEN <<<"$state"
wait_shown "$SCREEN_W" "$SCREEN_H"
look fullscreen
check "full screen: the picture's box is 1440x1080 at 240, 0 (got ${BOX_W}x$BOX_H+$BOX_X+$BOX_Y)" \
    [ "$BOX_W $BOX_H $BOX_X $BOX_Y" = "1440 1080 240 0" ]
check_fitted "full screen"
ratio_w=$(awk -v a="$RIM_W" -v b="$RIM_W0" 'BEGIN { printf "%.3f", a / b }')
ratio_h=$(awk -v a="$RIM_H" -v b="$RIM_H0" 'BEGIN { printf "%.3f", a / b }')
info "full screen: the rim is $ratio_w times as wide and $ratio_h times as high as at 800x600"

# Play, and steer with the pointer in full screen.
game_keys_taken space
check_drags "full screen" 3 9 12

game_keys F11
back() { size_is "$max_w" "$max_h"; }
wait_until 60 back
check "F11 again: the window is back to its maximised ${max_w}x$max_h (got $(window_size | tr ' ' x))" back
state=$(xprop -id "$GAME_WIN" _NET_WM_STATE 2>/dev/null)
check "F11 again: no longer full screen (${state:-no state})" [ "${state/_NET_WM_STATE_FULLSCREEN/}" = "$state" ]

wmctrl -i -r "$GAME_WIN" -b remove,maximized_vert,maximized_horz
xdotool windowsize "$GAME_WIN" 500 300 >/dev/null 2>&1
wait_shown 500 300
read -r W H <<<"$(window_size)"
read -r BOX_X BOX_Y BOX_W BOX_H S <<<"$(fit "$W" "$H")"
check_drags "500x300" 5 1

game_quit_escape
check_clean_end "sizes run"

# --- Started in full screen ----------------------------------------------
game_start_counted "$dir" "${SILENT_ENV[@]}" -- --fullscreen
if ! game_wait_window; then
    game_why_no_window
    e2e_abort "$GAME_WHY"
fi
wait_until 60 full_screen
check "--fullscreen: the window opens filling the screen (got $(window_size | tr ' ' x))" full_screen
wait_shown "$SCREEN_W" "$SCREEN_H"
look started
check_fitted "--fullscreen"
game_keys F11
left_full() { ! size_is "$SCREEN_W" "$SCREEN_H"; }
wait_until 60 left_full
check "--fullscreen, then F11: the window leaves full screen (now $(window_size | tr ' ' x))" left_full
game_quit_escape
check_clean_end "full-screen run"

# --- Watched in full screen ------------------------------------------------
kept=$(find "$dir/kept" -name '*.zlmr' | head -n 1)
[ -n "$kept" ] || e2e_abort "the sizes run kept no game in $dir/kept"
game_start_counted "$dir" "${SILENT_ENV[@]}" -- --replay "$kept" --fullscreen
if ! game_wait_window; then
    game_why_no_window
    e2e_abort "$GAME_WHY"
fi
wait_until 60 full_screen
check "--replay with --fullscreen: the window opens filling the screen (got $(window_size | tr ' ' x))" full_screen
wait_shown "$SCREEN_W" "$SCREEN_H"
look watched
check_fitted "--replay --fullscreen"
game_quit_escape
check_clean_end "full-screen replay"
e2e_finish
