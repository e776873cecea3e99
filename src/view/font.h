#pragma once

#include <string>

#include "view/display_list.h"
#include "view/draw_types.h"

// The game's own lettering: every character is a few straight strokes in a
// 20 by 20 cell, so text is drawn with the same lines as everything else.

// One stroke of a character, in cell coordinates (0..20, y grows downward).
struct GlyphSegment {
    int x1;
    int y1;
    int x2;
    int y2;
};

// A character: its first `segmentCount` strokes are drawn; unused slots are zeros.
struct Glyph {
    int segmentCount;
    GlyphSegment segments[5];
};

// 0..25 = 'a'..'z', 26..35 = '0'..'9', 36 = '!'.
extern const Glyph kGlyphs[37];

// One line per stroke, offset by the pen position (x, y), in `color`.
void drawGlyph(DisplayList& list, const Color& color, const Glyph& glyph, long long x, long long y);

// Writes `text` starting at pen (x, y). Lower-case letters, digits and '!'
// are drawn; a space moves the pen one cell right and a newline one cell
// down; anything else is skipped. The pen is 64-bit because centred text can
// start far off screen in a narrow window.
void drawText(DisplayList& list, const std::string& text, long long x, long long y,
              const Color& color);
