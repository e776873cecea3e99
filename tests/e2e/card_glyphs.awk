# Reads a line of the game's lettering from a plain PBM (P1) of a band 25
# pixels high whose lit pixels are 1, the line's cells starting at row 2, the
# text centred in 800 pixels. For each character of `text` (spaces passed
# over) prints the glyph that fits the cell best, or "?" where none has nine
# in ten of its strokes' pixels lit; a space as a space.
# The glyphs are those of src/view/font.cpp, stroke by stroke.
BEGIN {
    g["a"] = "0 20 10 0;10 0 20 20;5 10 15 10"
    g["b"] = "0 0 0 20;0 20 15 20;15 20 15 10;15 10 0 10"
    g["c"] = "15 0 0 0;0 0 0 20;0 20 15 20"
    g["d"] = "15 0 15 20;15 20 0 20;0 20 0 10;0 10 15 10"
    g["e"] = "0 0 0 20;0 0 15 0;0 10 15 10;0 20 15 20"
    g["f"] = "0 0 0 20;0 0 15 0;0 10 15 10"
    g["g"] = "15 0 0 0;0 0 0 20;0 20 15 20;15 20 15 10;15 10 5 10"
    g["h"] = "0 0 0 20;15 0 15 20;0 10 15 10"
    g["i"] = "10 0 10 20;5 0 15 0;5 20 15 20"
    g["j"] = "10 0 10 15;5 0 10 0;5 20 8 20;8 20 10 15"
    g["k"] = "0 0 0 20;0 10 15 0;0 10 15 20"
    g["l"] = "0 0 0 20;0 20 15 20"
    g["m"] = "0 0 0 20;15 0 15 20;0 0 10 20;10 20 15 0"
    g["n"] = "0 0 0 20;15 0 15 20;0 0 15 20"
    g["o"] = "0 0 0 20;0 20 15 20;15 20 15 0;15 0 0 0"
    g["p"] = "0 0 0 20;0 0 15 0;15 0 15 10;15 10 0 10"
    g["q"] = "0 0 0 20;0 20 15 20;15 20 15 0;15 0 0 20;10 10 20 20"
    g["r"] = "0 0 0 20;0 0 15 0;15 0 15 10;15 10 0 10;10 10 20 20"
    g["s"] = "0 0 15 0;0 10 15 10;0 20 15 20;0 0 0 10;15 10 15 20"
    g["t"] = "10 0 10 20;5 0 15 0"
    g["u"] = "0 0 0 20;0 20 15 20;15 20 15 0"
    g["v"] = "0 0 10 20;10 20 15 0"
    g["w"] = "0 0 0 20;15 0 15 20;0 20 10 0;10 0 15 20"
    g["x"] = "0 0 15 20;0 20 15 0"
    g["y"] = "0 0 10 10;10 10 15 0;10 10 10 20"
    g["z"] = "0 0 15 0;0 20 15 20;15 0 0 20"
    g["0"] = "0 0 0 20;0 20 15 20;15 20 15 0;15 0 0 0;0 20 15 0"
    g["1"] = "0 5 10 0;10 0 10 20"
    g["2"] = "0 5 10 0;10 0 15 5;15 5 0 20;0 20 15 20"
    g["3"] = "15 0 15 20;0 0 15 0;0 10 15 10;0 20 15 20"
    g["4"] = "10 20 10 0;10 0 0 15;0 15 15 15"
    g["6"] = "0 0 0 20;0 20 15 20;15 20 15 10;15 10 0 10;0 0 15 0"
    g["7"] = "0 0 15 0;15 0 0 20"
    g["8"] = "0 0 0 20;0 20 15 20;15 20 15 0;15 0 0 0;0 10 15 10"
    g["9"] = "0 0 0 10;0 20 15 20;15 20 15 0;15 0 0 0;0 10 15 10"
    # "5" is drawn as "s" is: a digit's cell reads as "5" where a digit is wanted.
    g["5"] = g["s"]
    for (c in g) {
        count = split(g[c], strokes, ";")
        np[c] = 0
        for (s = 1; s <= count; s++) {
            split(strokes[s], e, " ")
            dx = e[3] - e[1]; dy = e[4] - e[2]
            steps = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy)
            for (i = 0; i <= steps; i++) {
                px = int(e[1] + dx * i / steps + 0.5); py = int(e[2] + dy * i / steps + 0.5)
                if ((c, px, py) in on) continue
                on[c, px, py] = 1
                xs[c, np[c]] = px; ys[c, np[c]] = py; np[c]++
            }
        }
    }
}
NR == 1 { next }                      # P1
NR == 2 { width = $1; height = $2; next }
{
    for (i = 1; i <= NF; i++) {
        # Plain PBM may run the bits together: each character is one pixel.
        for (k = 1; k <= length($i); k++) {
            if (substr($i, k, 1) == "1") lit[at % width, int(at / width)] = 1
            at++
        }
    }
}
function near(x, y,   ax, ay) {
    for (ax = x - 1; ax <= x + 1; ax++) for (ay = y - 1; ay <= y + 1; ay++) if ((ax, ay) in lit) return 1
    return 0
}
# How well glyph c fits the cell at x0: the part of its pixels lit less the
# part of the cell's lit pixels that lie off its strokes.
function fit(c, x0, y0,   i, hits, off, total, x, y, ax, ay, onStroke) {
    hits = 0
    for (i = 0; i < np[c]; i++) hits += near(x0 + xs[c, i], y0 + ys[c, i])
    off = 0; total = 0
    for (x = x0 - 1; x <= x0 + 20; x++) for (y = y0 - 1; y <= y0 + 21; y++) {
        if (!((x, y) in lit)) continue
        total++
        onStroke = 0
        for (ax = x - 1; ax <= x + 1 && !onStroke; ax++) for (ay = y - 1; ay <= y + 1; ay++)
            if ((c, ax - x0, ay - y0) in on) { onStroke = 1; break }
        if (!onStroke) off++
    }
    covered[c] = hits / np[c]
    return hits / np[c] - (total ? off / total : 0)
}
END {
    n = length(text)
    x0 = int((800 - 20 * n) / 2)
    out = ""
    for (k = 0; k < n; k++) {
        want = substr(text, k + 1, 1)
        if (want == " ") { out = out " "; continue }
        best = "?"; bestFit = -2
        for (c in g) {
            f = fit(c, x0 + 20 * k, 2)
            # The wanted glyph, or one of its kind, wins a tie: "5" and "s"
            # are the same strokes.
            tie = f == bestFit && (c == want || (c ~ /[0-9]/) == (want ~ /[0-9]/))
            if (covered[c] >= 0.9 && (f > bestFit || tie)) { best = c; bestFit = f }
        }
        out = out best
    }
    print out
}
