# Screenshots of the game's window and what the tests read from them.
# Sourced after lib.sh; needs ImageMagick's import, convert and compare.

# shoot NAME: a screenshot of the game's window, as $E2E_TMP/NAME.png.
shoot() { import -window "$GAME_WIN" "$E2E_TMP/$1.png" 2>/dev/null; }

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

# title_lit SHOT: the brightest pixel of the title line (over 30 on the title).
title_lit() {
    convert "$E2E_TMP/$1.png" -crop 160x21+320+20 +repage -colorspace gray \
        -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}

# wait_for_title: looks every second, for up to 90 s, for the title of a
# game lost without input; sets LOST to the seconds it took, or to nothing.
wait_for_title() {
    LOST=''
    local i
    for i in $(seq 1 90); do
        sleep 1
        shoot waiting
        if [ "$(title_lit waiting)" -gt 30 ]; then LOST=$i; return; fi
    done
}

# two_shots NAME: two screenshots a second apart; sets CHANGED to the pixels
# that changed between them and WHITE to the white pixels where "paused"
# stands in the second.
two_shots() {
    shoot "$1-a"
    sleep 1
    shoot "$1-b"
    CHANGED=$(pixels_differing "$1-a" "$1-b")
    WHITE=$(centre_white "$1-b")
}
