# Screenshots of the game's window and what the tests read from them.
# Sourced after lib.sh; needs ImageMagick's import, convert and compare.

# shoot NAME: a screenshot of the game's window, as $E2E_TMP/NAME.png. Asked
# for a window that has gone (the game ended), import waits for ever for one
# to be picked: the minute stops it.
shoot() { timeout 60 import -window "$GAME_WIN" "$E2E_TMP/$1.png" 2>/dev/null; }

# pixels_differing A B: how many pixels of two screenshots differ.
pixels_differing() {
    compare -metric AE "$E2E_TMP/$1.png" "$E2E_TMP/$2.png" null: 2>&1 | awk '{ print int($1) }'
}

# centre_white SHOT: white pixels where the word "paused" stands, in the
# middle of the window: nothing else there is pure white.
centre_white() {
    convert "$E2E_TMP/$1.png" -crop 140x30+330+285 +repage -fill black +opaque white \
        -fill white -opaque white -format '%[fx:int(w*h*mean+0.5)]' info: 2>/dev/null
}

# paused_shown SHOT: the word "paused" stands at the centre.
paused_shown() { [ "$(centre_white "$1")" -ge 40 ]; }

# title_lit SHOT: the brightest pixel of the title line (over 30 on the title).
title_lit() {
    convert "$E2E_TMP/$1.png" -crop 160x21+320+20 +repage -colorspace gray \
        -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}

# red_span NAME ROW: leftmost and rightmost clearly red pixel of a row.
red_span() {
    convert "$E2E_TMP/$1.png" -crop "x1+0+$2" +repage txt:- 2>/dev/null |
        awk -F'[,: ()]+' '/^[0-9]/ { if ($3 > 120 && $4 < 60 && $5 < 60) { if (min == "") min = $1; max = $1 } }
                          END { print min, max }'
}

# tunnel_centred SHOT WIDTH HEIGHT: the red rim crosses the middle row about
# the middle of a window of that size, as the game draws at that size.
tunnel_centred() {
    local left right off
    read -r left right <<<"$(red_span "$1" $(($3 / 2)))"
    [ -n "$left" ] || return 1
    off=$(((left + right) / 2 - $2 / 2))
    [ "$off" -ge -3 ] && [ "$off" -le 3 ]
}

# shoot_until NAME TEST [ARGUMENT...]: screenshots NAME while the game runs
# until TEST NAME ARGUMENT... holds; false if the game ended or a minute
# passed first (a limit that only a game gone wrong reaches).
shoot_until() {
    local name=$1 test=$2 end=$((SECONDS + 60))
    shift 2
    while :; do
        shoot "$name"
        "$test" "$name" "$@" && return 0
        game_alive && [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}

# play_shown: two screenshots a frame of a counted run apart without the
# title line (its random colour is never this dark two frames running).
play_shown() {
    local lit
    shoot play-a
    lit=$(title_lit play-a)
    [ "${lit:-99}" -lt 10 ] || return 1
    wait_frames 1 || return 1
    shoot play-b
    lit=$(title_lit play-b)
    [ "${lit:-99}" -lt 10 ]
}

# wait_for_title: in a counted run, once play shows, looks four times a
# second for up to five minutes for the title of a game lost without input
# (some 40 s of frames; a busy machine's frames take longer); sets LOST to
# the seconds it took, or to nothing (also if play never showed).
wait_for_title() {
    local start=$SECONDS lit
    LOST=''
    wait_until 60 play_shown || return
    while game_alive && [ $((SECONDS - start)) -lt 300 ]; do
        shoot waiting
        lit=$(title_lit waiting)
        if [ "${lit:-0}" -gt 30 ]; then LOST=$((SECONDS - start)); return; fi
        sleep 0.25
    done
}

# two_shots NAME [FRAMES]: two screenshots, FRAMES of a counted run's frames
# apart (a picture that should move), or without FRAMES a second apart (one
# that should hold, and so shows no new frames to count); sets CHANGED to
# the pixels that changed between them and WHITE to the white pixels where
# "paused" stands in the second.
two_shots() {
    shoot "$1-a"
    if [ -n "${2:-}" ]; then wait_frames "$2"; else sleep 1; fi
    shoot "$1-b"
    CHANGED=$(pixels_differing "$1-a" "$1-b")
    WHITE=$(centre_white "$1-b")
}
