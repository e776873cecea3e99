#!/usr/bin/env bash
# What the player sees: the title screen, play, a resized window, a window
# narrower than the title, and the light trails of a late level; checked on
# real screenshots at a few robust points.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
E2E_TOOLS=(import convert)
e2e_setup "$@"
SHOWCASE="$(dirname "$ZELMUR")/tests/zelmur_showcase"
start_x
sink_silent_env || e2e_abort "no audio output"

# region_max NAME W H X Y CHANNEL: brightest value (0..255) of a channel in a box.
region_max() {
    convert "$E2E_TMP/$1.png" -crop "$2x$3+$4+$5" +repage \
        -format "%[fx:int(255*maxima.$6)]" info: 2>/dev/null
}

# lit_share NAME: the share of pixels that are not black, in per mille.
lit_share() {
    convert "$E2E_TMP/$1.png" -colorspace gray -threshold 2% \
        -format '%[fx:int(1000*mean)]' info: 2>/dev/null
}

dir=$(new_run_dir picture)

# --- Title screen ---------------------------------------------------------
# The stills build counts its frames: the title is looked at 20 frames on.
game_start_counted "$dir" "${SILENT_ENV[@]}"
game_wait_window || e2e_abort "no window"
wait_frames 20
shoot title
check "title: the score line's first stroke is white at (15, 10)" \
    [ "$(region_max title 1 1 15 10 r)" -ge 200 -a "$(region_max title 1 1 15 10 b)" -ge 200 ]
check "title: the life line is red at (10, 45)" [ "$(region_max title 3 3 9 44 r)" -ge 200 ]
check "title: the lower rim is a red segment below the centre" \
    [ "$(region_max title 1 12 400 481 r)" -ge 200 ]
# The title takes a new random colour every frame, now and then a very dark
# one, so it must show brightly in one of a few frames.
title_bright() {
    convert "$E2E_TMP/$1.png" -crop 160x21+320+20 +repage -colorspace gray \
        -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}
title_seen() {
    local shot=title i
    [ "$(lit_share title)" -gt 0 ] || return 1
    for i in 1 2 3 4 5; do
        [ "$(title_bright "$shot")" -gt 30 ] && return 0
        wait_frames 1
        shot=title-$i
        shoot "$shot"
    done
    return 1
}
check "title: the title line is drawn round (320..480, 20..40)" title_seen
check "title: inside the inner ring, above the title line, is dark" \
    [ "$(region_max title 40 15 380 268 r)" -lt 40 ]

# --- Play -----------------------------------------------------------------
game_keys_taken space
shoot start
check "play: 'start!' shows in the middle of the window" \
    [ "$(convert "$E2E_TMP/start.png" -crop 140x50+330+270 +repage -colorspace gray \
        -format '%[fx:int(255*maxima)]' info:)" -gt 30 ]
check "play: the title line is gone" \
    [ "$(convert "$E2E_TMP/start.png" -crop 160x21+320+20 +repage -colorspace gray \
        -format '%[fx:int(255*maxima)]' info:)" -lt 10 ]

# --- Resized window -------------------------------------------------------
# The picture fits the window: in 1000 x 700 it fills a box of 933 x 700 (its
# 4:3 shape, 7/6 of its size) between bars 33 px wide, so the rim, 695 px
# from end to end at 800 x 600, is 811 px (tests/e2e/test_window_sizes.sh
# reads every side of it at several sizes). The picture shows the new size
# once the game has taken it in and drawn a frame at it: a frame or two on a
# quiet machine, and once, on a busy one, a frame cut off at the old width a
# second on. So the picture is looked at
# again, a frame apart, while the tunnel is not where the new size puts it,
# for up to a minute; a tunnel that never gets there is still seen.
xdotool windowsize "$GAME_WIN" 1000 700
wait_frames 2
resized_centred() { [ "$mid" -ge 497 -a "$mid" -le 503 ]; }
resized_sized() { [ $((right - left)) -ge 805 -a $((right - left)) -le 817 ]; }
look=0
resized_seen() {
    look=$((look + 1))
    shoot resized
    read -r left right <<<"$(red_span resized 350)"
    left=${left:-0} right=${right:-0}
    mid=$(( (left + right) / 2 ))
    resized_centred && resized_sized && return 0
    wait_frames 1
    return 1
}
wait_until 60 resized_seen
info "red span of row 350 after resizing to 1000x700: $left .. $right (look $look)"
check "resized: the tunnel is centred at x 500 (got $mid)" resized_centred
check "resized: the tunnel grows with the picture (rim to rim $((right - left)) px, 811 at 7/6)" resized_sized
check "resized: the bottom-right corner is faded to black" \
    [ "$(region_max resized 150 60 850 560 r)" -lt 20 ]

# --- A window narrower than the title line --------------------------------
game_keys Escape && game_wait_exit
check_clean_end "picture run"
game_start_counted "$dir" "${SILENT_ENV[@]}"
game_wait_window || e2e_abort "no window for the narrow run"
xdotool windowsize "$GAME_WIN" 300 200
# 30 frames at the small size, as the picture may follow the window a frame
# or more late.
wait_frames 30
shoot narrow
check "narrow: the game still runs at 300x200" game_alive
check "narrow: the picture is the small window's (300x200)" \
    [ "$(identify -format '%wx%h' "$E2E_TMP/narrow.png")" = 300x200 ]
# The picture a third of its size, 267 x 200 between bars 16 px wide: the
# score line at its top-left corner, nothing in the bar beside it.
check "narrow: the score line is drawn at the top-left of the shrunk picture" \
    [ "$(region_max narrow 50 12 16 0 g)" -ge 200 ]
check "narrow: the bar left of the picture is black" [ "$(region_max narrow 16 200 0 0 g)" -lt 20 ]
xdotool windowsize "$GAME_WIN" 12 9
wait_frames 20
check "narrow: still running at 12x9" game_alive
game_keys Escape && game_wait_exit
check_clean_end "narrow run"

# --- Light trails at a late level ----------------------------------------
# shoot_showcase LEVEL NAME: the late-level stand-in after 60 of its frames,
# three seconds on a quiet machine (it says when, in a file: a busy machine
# has shown a black window after three seconds).
shoot_showcase() {
    local saved=$ZELMUR ready="$dir/ready-$2" waited=0
    ZELMUR=$SHOWCASE
    game_start "$dir" "${SILENT_ENV[@]}" SHOWCASE_LEVEL="$1" SHOWCASE_READY_FILE="$ready"
    ZELMUR=$saved
    game_wait_window || e2e_abort "no showcase window"
    while [ ! -e "$ready" ] && game_alive && [ "$waited" -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    info "$2: 60 frames played after $((waited / 10)) s of waiting"
    check "$2: the stand-in has played 60 frames" [ -e "$ready" ]
    shoot "$2"
    game_keys Escape && game_wait_exit
}
shoot_showcase 1 level1
shoot_showcase 40 level40
lit1=$(lit_share level1)
lit40=$(lit_share level40)
info "lit pixels: level 1 ${lit1}‰, level 40 ${lit40}‰"
check "trails: a level-40 frame keeps far more of its past (${lit40}‰ vs ${lit1}‰)" \
    [ "$lit40" -gt $((lit1 * 2)) ]
e2e_finish
