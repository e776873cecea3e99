#pragma once

#include <string>
#include <vector>

#include "picture_values.h"
#include "view/display_list.h"
#include "view/draw_types.h"
#include "view/font.h"

// Lines a text takes in the display list.
inline std::size_t linesOfText(const std::string& text) {
    std::size_t lines = 0;
    for (unsigned char c : text) {
        if (c >= 'a' && c <= 'z') lines += kGlyphs[c - 'a'].segmentCount;
        if (c >= '0' && c <= '9') lines += kGlyphs[26 + c - '0'].segmentCount;
        if (c == '!') lines += kGlyphs[36].segmentCount;
    }
    return lines;
}

struct TextPlacement {
    Point pen;
    Color color;
};

// Reads back where consecutive texts were written, starting at line `first`.
// Each text must start with a letter or digit.
inline std::vector<TextPlacement> readTexts(const DisplayList& list, std::size_t first,
                                            const std::vector<std::string>& texts) {
    std::vector<TextPlacement> placements;
    std::size_t line = first;
    for (const std::string& text : texts) {
        const unsigned char c = text.at(0);
        const Glyph& glyph = c <= '9' ? kGlyphs[26 + c - '0'] : kGlyphs[c - 'a'];
        const Vertex& v = list.lineVertices().at(2 * line);
        placements.push_back(
            {{v.position.x - glyph.segments[0].x1, v.position.y - glyph.segments[0].y1}, v.color});
        line += linesOfText(text);
    }
    return placements;
}
