# Reads the lines of the game over's card from a screenshot of the game's
# window at the picture's own size (800 x 600): the card is written in pure
# white in the game's own lettering, each text centred, its lines 25 pixels
# apart from the top that src/view/game_over_card.cpp gives at this height.
# Sourced after lib.sh and screenshots.sh.

CARD_TOP=155   # gameOverCardTop(600): its four lines end two cells above the middle line
CARD_STEP=25

# card_reads SHOT LINE TEXT: line LINE (0 the first) of the card in SHOT
# reads TEXT: at each character's cell the strokes of its glyph are lit
# (nine in ten of their pixels, a pixel either way), and no other glyph
# fits the lit pixels better. Sets CARD_READ to what each cell looked like
# (its best glyph, "?" where none fits).
card_reads() {
    local shot=$1 line=$2 text=$3 top
    top=$((CARD_TOP + line * CARD_STEP - 2))
    CARD_READ=$(convert "$E2E_TMP/$shot.png" -crop "800x25+0+$top" +repage -channel RGB -separate \
        -evaluate-sequence min -threshold 96% -negate -compress none pbm:- 2>/dev/null |
        awk -v text="$text" -f "$E2E_DIR/card_glyphs.awk")
    [ "$CARD_READ" = "$text" ]
}

# card_seen SHOT: the card's first lines read "game over" (or WORDS), then
# "score SCORE" and "level LEVEL"; sets CARD_SAID for the checks' messages.
card_seen() {
    local shot=$1 heading=$2 score=$3 level=$4 said=()
    local ok=0
    card_reads "$shot" 0 "$heading" || ok=1
    said+=("$CARD_READ")
    card_reads "$shot" 1 "score $score" || ok=1
    said+=("$CARD_READ")
    card_reads "$shot" 2 "level $level" || ok=1
    said+=("$CARD_READ")
    CARD_SAID=$(printf '"%s" ' "${said[@]}")
    return $ok
}

# replay_end_values FILE: the end byte (0 game over, 1 quit), the final
# score and the final level from a replay file's tail (docs/replay-format.md:
# the end, two varints, then the eight bytes of the digest).
replay_end_values() {
    local size
    size=$(stat -c %s "$1")
    od -An -v -tu1 -j $((size > 40 ? size - 40 : 0)) "$1" | awk '
        { for (i = 1; i <= NF; i++) b[n++] = $i }
        # The varint that ends at byte `last`: its earlier bytes have the top bit.
        function varint_back(last,   first, value, i) {
            first = last
            while (first > 0 && b[first - 1] >= 128) first--
            value = 0
            for (i = last; i >= first; i--) value = value * 128 + b[i] % 128
            start = first
            return value
        }
        END {
            level = varint_back(n - 9)
            score = varint_back(start - 1)
            print b[start - 1], score, level
        }'
}
