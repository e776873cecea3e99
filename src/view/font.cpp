/*
 * Turns text into line segments. drawText walks a string byte by byte with a pen, picks a glyph
 * from the stroke table by arithmetic on the character, and drawGlyph appends that glyph's strokes
 * to the display list. The table's row order is therefore part of the code: moving or inserting a
 * row changes which character is drawn. Nothing is wrapped or clipped here, so the caller chooses
 * a start that fits. Glyphs drawn one after another extend the same line run, so a whole text adds
 * at most one run to the list.
 */
#include "view/font.h"

namespace {

// Every character, and a space, takes one cell.
constexpr long long kCell = 20;

}  // namespace

// clang-format off
const Glyph kGlyphs[37] = {
    {3, {{0, 20, 10, 0}, {10, 0, 20, 20}, {5, 10, 15, 10}}},                                     // a
    {4, {{0, 0, 0, 20}, {0, 20, 15, 20}, {15, 20, 15, 10}, {15, 10, 0, 10}}},                    // b
    {3, {{15, 0, 0, 0}, {0, 0, 0, 20}, {0, 20, 15, 20}}},                                        // c
    {4, {{15, 0, 15, 20}, {15, 20, 0, 20}, {0, 20, 0, 10}, {0, 10, 15, 10}}},                    // d
    {4, {{0, 0, 0, 20}, {0, 0, 15, 0}, {0, 10, 15, 10}, {0, 20, 15, 20}}},                       // e
    {4, {{0, 0, 0, 20}, {0, 0, 15, 0}, {0, 10, 15, 10}, {0, 0, 0, 0}}},                          // f
    {5, {{15, 0, 0, 0}, {0, 0, 0, 20}, {0, 20, 15, 20}, {15, 20, 15, 10}, {15, 10, 5, 10}}},     // g
    {3, {{0, 0, 0, 20}, {15, 0, 15, 20}, {0, 10, 15, 10}}},                                      // h
    {3, {{10, 0, 10, 20}, {5, 0, 15, 0}, {5, 20, 15, 20}}},                                      // i
    {4, {{10, 0, 10, 15}, {5, 0, 10, 0}, {5, 20, 8, 20}, {8, 20, 10, 15}}},                      // j
    {3, {{0, 0, 0, 20}, {0, 10, 15, 0}, {0, 10, 15, 20}}},                                       // k
    {2, {{0, 0, 0, 20}, {0, 20, 15, 20}}},                                                       // l
    {4, {{0, 0, 0, 20}, {15, 0, 15, 20}, {0, 0, 10, 20}, {10, 20, 15, 0}}},                      // m
    {3, {{0, 0, 0, 20}, {15, 0, 15, 20}, {0, 0, 15, 20}}},                                       // n
    {4, {{0, 0, 0, 20}, {0, 20, 15, 20}, {15, 20, 15, 0}, {15, 0, 0, 0}}},                       // o
    {4, {{0, 0, 0, 20}, {0, 0, 15, 0}, {15, 0, 15, 10}, {15, 10, 0, 10}}},                       // p
    {5, {{0, 0, 0, 20}, {0, 20, 15, 20}, {15, 20, 15, 0}, {15, 0, 0, 20}, {10, 10, 20, 20}}},    // q
    {5, {{0, 0, 0, 20}, {0, 0, 15, 0}, {15, 0, 15, 10}, {15, 10, 0, 10}, {10, 10, 20, 20}}},     // r
    {5, {{0, 0, 15, 0}, {0, 10, 15, 10}, {0, 20, 15, 20}, {0, 0, 0, 10}, {15, 10, 15, 20}}},     // s
    {2, {{10, 0, 10, 20}, {5, 0, 15, 0}}},                                                       // t
    {3, {{0, 0, 0, 20}, {0, 20, 15, 20}, {15, 20, 15, 0}}},                                      // u
    {2, {{0, 0, 10, 20}, {10, 20, 15, 0}}},                                                      // v
    {4, {{0, 0, 0, 20}, {15, 0, 15, 20}, {0, 20, 10, 0}, {10, 0, 15, 20}}},                      // w
    {2, {{0, 0, 15, 20}, {0, 20, 15, 0}}},                                                       // x
    {3, {{0, 0, 10, 10}, {10, 10, 15, 0}, {10, 10, 10, 20}}},                                    // y
    {3, {{0, 0, 15, 0}, {0, 20, 15, 20}, {15, 0, 0, 20}}},                                       // z
    {5, {{0, 0, 0, 20}, {0, 20, 15, 20}, {15, 20, 15, 0}, {15, 0, 0, 0}, {0, 20, 15, 0}}},       // 0
    {2, {{0, 5, 10, 0}, {10, 0, 10, 20}}},                                                       // 1
    {4, {{0, 5, 10, 0}, {10, 0, 15, 5}, {15, 5, 0, 20}, {0, 20, 15, 20}}},                       // 2
    {4, {{15, 0, 15, 20}, {0, 0, 15, 0}, {0, 10, 15, 10}, {0, 20, 15, 20}}},                     // 3
    {3, {{10, 20, 10, 0}, {10, 0, 0, 15}, {0, 15, 15, 15}}},                                     // 4
    {5, {{0, 0, 15, 0}, {0, 10, 15, 10}, {0, 20, 15, 20}, {0, 0, 0, 10}, {15, 10, 15, 20}}},     // 5
    {5, {{0, 0, 0, 20}, {0, 20, 15, 20}, {15, 20, 15, 10}, {15, 10, 0, 10}, {0, 0, 15, 0}}},     // 6
    {2, {{0, 0, 15, 0}, {15, 0, 0, 20}}},                                                        // 7
    {5, {{0, 0, 0, 20}, {0, 20, 15, 20}, {15, 20, 15, 0}, {15, 0, 0, 0}, {0, 10, 15, 10}}},      // 8
    {5, {{0, 0, 0, 10}, {0, 20, 15, 20}, {15, 20, 15, 0}, {15, 0, 0, 0}, {0, 10, 15, 10}}},      // 9
    {2, {{10, 0, 10, 15}, {10, 17, 10, 20}}},                                                    // !
};
// clang-format on

void drawGlyph(DisplayList& list, const Color& color, const Glyph& glyph, long long x,
               long long y) {
    // The second bound is the size of the segments array: a count above five cannot read past it.
    for (int i = 0; i < glyph.segmentCount && i < 5; ++i) {
        const GlyphSegment& s = glyph.segments[i];
        // Pen and stroke are added in 64 bits and only then narrowed to float, as the pen may lie
        // far off screen. With the pen at (40, 10), the foot of 'l', {0, 20, 15, 20}, becomes a
        // line from (40, 30) to (55, 30).
        const Point from{static_cast<float>(x + s.x1), static_cast<float>(y + s.y1)};
        const Point to{static_cast<float>(x + s.x2), static_cast<float>(y + s.y2)};
        list.addLine(Vertex{from, color}, Vertex{to, color});
    }
}

void drawText(DisplayList& list, const std::string& text, long long x, long long y,
              const Color& color) {
    // The pen marks the top-left corner of the next cell. For "ab 1" started at x = 10, 'a' is
    // drawn at 10 and 'b' at 30, the space moves the pen from 50 to 70, and '1' is drawn at 70.
    long long penX = x;
    long long penY = y;
    for (const char ch : text) {
        // Bytes above 127 are negative as char: compare them as unsigned so
        // they fall through to "skipped" rather than into a table index.
        const unsigned char c = static_cast<unsigned char>(ch);
        // A std::string may hold zero bytes: the text ends at the first one, and what follows it
        // is not drawn.
        if (c == '\0') {
            break;
        }
        // A space takes a cell without adding a line, so a text of drawn characters and spaces is
        // 20 pixels wide per character. Centring and right alignment count characters on that
        // basis; a skipped one, such as a capital, would shift the text.
        if (c == ' ') {
            penX += kCell;
        } else if (c == '\n') {
            // A new line drops one cell but keeps the pen's column.
            penY += kCell;
        } else if (c >= 'a' && c <= 'z') {
            // The range test keeps the index within 0..25: 'c' gives 2, the third row.
            drawGlyph(list, color, kGlyphs[c - 'a'], penX, penY);
            penX += kCell;
        } else if (c >= '0' && c <= '9') {
            // The digits follow the 26 letters: '7' gives 26 + 7 = 33.
            drawGlyph(list, color, kGlyphs[26 + (c - '0')], penX, penY);
            penX += kCell;
        } else if (c == '!') {
            // The last row, after 26 letters and 10 digits.
            drawGlyph(list, color, kGlyphs[36], penX, penY);
            penX += kCell;
        }
        // Anything else has no glyph: the pen stays put.
    }
}
