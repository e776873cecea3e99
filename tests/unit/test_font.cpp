/*
 * Checks the stroke font from its table up to whole texts. Glyphs in kGlyphs hold up to five
 * segments in a 20 by 20 cell; drawGlyph adds them to a display list at a pen position, and
 * drawText moves the pen from character to character. The tests build the expected lines from the
 * same table with appendGlyph and compare them with what linesOf reads back, so the table itself
 * is checked first, against numbers written out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_values.h"
#include "view/font.h"

namespace {

using namespace std::string_literals;

// A drawn line as plain numbers, so whole lists compare at once.
struct Line {
    float x1, y1, x2, y2;
    // Exact comparison of floats works here because both sides come from whole numbers turned into
    // float.
    bool operator==(const Line& o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};

// GoogleTest finds this operator and prints readable coordinates when two lists differ.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}

std::vector<Line> linesOf(const DisplayList& list) {
    std::vector<Line> out;
    const auto& v = list.lineVertices();
    // Two vertices in a row make one line, in the order in which they were added.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
        out.push_back({v[i].position.x, v[i].position.y, v[i + 1].position.x, v[i + 1].position.y});
    }
    return out;
}

// The lines a glyph should produce with its cell's corner at (x, y).
void appendGlyph(std::vector<Line>& out, const Glyph& g, long long x, long long y) {
    for (int i = 0; i < g.segmentCount; ++i) {
        const GlyphSegment& s = g.segments[i];
        // The sum is made in 64 bits and turned into float once. Converting the pen first would
        // round it before the offset is added, and far from the origin the result could differ.
        out.push_back({static_cast<float>(x + s.x1), static_cast<float>(y + s.y1),
                       static_cast<float>(x + s.x2), static_cast<float>(y + s.y2)});
    }
}

// Gives the row of the glyph table: 'a' is 0, '5' is 26 + 5 = 31 and '!' is 36. Any other
// character also ends up at 36, so callers must leave out spaces and newlines themselves.
int indexOf(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    return 36;  // '!'
}

const Glyph& glyphOf(char c) { return kGlyphs[indexOf(c)]; }

// In the order of the table, so that position i here names row i of kGlyphs; two tests index both
// with the same number.
const std::string kAllDrawable = "abcdefghijklmnopqrstuvwxyz0123456789!";

// ---- The glyph table ----

TEST(GlyphTable, SegmentCountsOfSomeGlyphs) {
    struct Case {
        char c;
        int count;
    };
    for (const Case& k :
         {Case{'a', 3}, Case{'f', 4}, Case{'g', 5}, Case{'l', 2}, Case{'q', 5}, Case{'z', 3},
          Case{'0', 5}, Case{'1', 2}, Case{'4', 3}, Case{'9', 5}, Case{'!', 2}}) {
        EXPECT_EQ(glyphOf(k.c).segmentCount, k.count) << k.c;
    }
}

// Spot checks against literal numbers. The placement tests below take their expectations from the
// table and would not notice a wrong stroke in it.
TEST(GlyphTable, SomeExactSegments) {
    struct Case {
        char c;
        int slot;
        GlyphSegment s;
    };
    for (const Case& k : {
             Case{'a', 0, {0, 20, 10, 0}},
             Case{'f', 3, {0, 0, 0, 0}},  // the zero-length stroke
             Case{'g', 4, {15, 10, 5, 10}},
             Case{'j', 3, {8, 20, 10, 15}},
             Case{'q', 4, {10, 10, 20, 20}},
             Case{'y', 2, {10, 10, 10, 20}},
             Case{'2', 2, {15, 5, 0, 20}},
             Case{'4', 2, {0, 15, 15, 15}},
             Case{'9', 0, {0, 0, 0, 10}},
             Case{'!', 1, {10, 17, 10, 20}},
         }) {
        const GlyphSegment& s = glyphOf(k.c).segments[k.slot];
        EXPECT_EQ(s.x1, k.s.x1) << k.c << " slot " << k.slot;
        EXPECT_EQ(s.y1, k.s.y1) << k.c << " slot " << k.slot;
        EXPECT_EQ(s.x2, k.s.x2) << k.c << " slot " << k.slot;
        EXPECT_EQ(s.y2, k.s.y2) << k.c << " slot " << k.slot;
    }
}

TEST(GlyphTable, EveryGlyphStaysInItsCellAndLeavesUnusedSlotsZero) {
    for (int g = 0; g < 37; ++g) {
        const Glyph& glyph = kGlyphs[g];
        // The count is checked with a stop because the loop below uses it to tell used slots from
        // unused ones.
        ASSERT_GE(glyph.segmentCount, 1) << "glyph " << g;
        ASSERT_LE(glyph.segmentCount, 5) << "glyph " << g;
        for (int i = 0; i < 5; ++i) {
            const GlyphSegment& s = glyph.segments[i];
            for (int v : {s.x1, s.y1, s.x2, s.y2}) {
                if (i < glyph.segmentCount) {
                    EXPECT_GE(v, 0) << "glyph " << g << " slot " << i;
                    EXPECT_LE(v, 20) << "glyph " << g << " slot " << i;
                } else {
                    EXPECT_EQ(v, 0) << "glyph " << g << " unused slot " << i;
                }
            }
        }
    }
}

// A copied row would make two characters look alike; only s and 5 share a shape.
TEST(GlyphTable, OnlySAndFiveShareAShape) {
    auto same = [](const Glyph& a, const Glyph& b) {
        if (a.segmentCount != b.segmentCount) return false;
        // All five slots can be compared, whatever the count, because unused ones are zero.
        for (int i = 0; i < 5; ++i) {
            const GlyphSegment &p = a.segments[i], &q = b.segments[i];
            if (p.x1 != q.x1 || p.y1 != q.y1 || p.x2 != q.x2 || p.y2 != q.y2) return false;
        }
        return true;
    };
    for (int a = 0; a < 37; ++a) {
        for (int b = a + 1; b < 37; ++b) {
            // b is always above a, so the one allowed pair appears once, as rows 18 and 31.
            const bool expected = a == indexOf('s') && b == indexOf('5');
            EXPECT_EQ(same(kGlyphs[a], kGlyphs[b]), expected)
                << kAllDrawable[a] << " vs " << kAllDrawable[b];
        }
    }
}

// ---- One glyph ----

TEST(DrawGlyph, EachSegmentBecomesOneLineAtThePenInTheColour) {
    DisplayList list;
    const Color color{10, 20, 30, 40};
    // The pen may be negative. The last stroke of j runs from (8, 20) to (10, 15), which at (100,
    // -7) becomes (108, 13) to (110, 8).
    drawGlyph(list, color, glyphOf('j'), 100, -7);

    const std::vector<Line> expected = {
        {110, -7, 110, 8}, {105, -7, 110, -7}, {105, 13, 108, 13}, {108, 13, 110, 8}};
    EXPECT_EQ(linesOf(list), expected);
    for (const Vertex& v : list.lineVertices()) EXPECT_EQ(v.color, color);
}

TEST(DrawGlyph, TheZeroLengthStrokeOfFIsStillDrawn) {
    DisplayList list;
    drawGlyph(list, kWhite, glyphOf('f'), 3, 4);
    // Stops here if a line is absent, since the next check reads the fourth one.
    ASSERT_EQ(list.lineCount(), 4u);
    EXPECT_EQ(linesOf(list)[3], (Line{3, 4, 3, 4}));
}

TEST(DrawGlyph, DrawsOnlyTheCountedSegments) {
    const GlyphSegment s{1, 2, 3, 4};
    struct Case {
        int count;
        std::size_t lines;
    };
    // All five slots hold a real segment, so any drawn beyond the count would show up. A negative
    // count draws nothing.
    for (const Case& k : {Case{2, 2}, Case{0, 0}, Case{-1, 0}}) {
        DisplayList list;
        drawGlyph(list, kWhite, Glyph{k.count, {s, s, s, s, s}}, 0, 0);
        EXPECT_EQ(list.lineCount(), k.lines) << "count " << k.count;
    }
}

// ---- Text ----

// Where each drawn character should land, relative to the starting pen.
struct Placed {
    char c;
    long long dx;
    long long dy;
};

struct TextCase {
    const char* name;
    // A std::string can hold a zero byte: "ab\0cd"s has five characters, whereas a plain literal
    // would already be cut to "ab" on its way in, and the case would prove nothing.
    std::string text;
    std::vector<Placed> placed;
};

class DrawTextPlacement : public ::testing::TestWithParam<TextCase> {};

// Comparing whole lists checks the order and the number of lines too, so a character that should
// be skipped fails the test if it draws anything.
TEST_P(DrawTextPlacement, GlyphsLandWhereThePenIs) {
    const long long x = 100, y = 50;
    DisplayList list;
    drawText(list, GetParam().text, x, y, Color{0, 255, 0, 255});

    std::vector<Line> expected;
    for (const Placed& p : GetParam().placed)
        appendGlyph(expected, glyphOf(p.c), x + p.dx, y + p.dy);
    EXPECT_EQ(linesOf(list), expected);
}

// A skipped character takes no room, while a space moves the pen by 20. After "ab" the pen is at
// 40, and a newline adds 20 to y alone, so c lands at (40, 20). Some literals are split before the
// letter b because it is a hex digit and would be read as part of the escape. The lambda names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Font, DrawTextPlacement,
    ::testing::Values(
        TextCase{"Empty", "", {}}, TextCase{"OnlySpaces", "   ", {}},
        // A space takes a cell of its own.
        TextCase{
            "SpaceMovesOneCell",
            "outch !",
            {{'o', 0, 0}, {'u', 20, 0}, {'t', 40, 0}, {'c', 60, 0}, {'h', 80, 0}, {'!', 120, 0}}},
        TextCase{"UpperCaseSkippedWithoutMoving", "Ab", {{'b', 0, 0}}},
        TextCase{"MinusSkippedWithoutMoving", "-12", {{'1', 0, 0}, {'2', 20, 0}}},
        TextCase{"PercentSkippedWithoutMoving", "9%", {{'9', 0, 0}}},
        // A new line goes down a cell but keeps its column.
        TextCase{"NewlineKeepsColumn",
                 "ab\ncd",
                 {{'a', 0, 0}, {'b', 20, 0}, {'c', 40, 20}, {'d', 60, 20}}},
        TextCase{"NewlinesAtStart", "\n\n7", {{'7', 0, 40}}},
        TextCase{"HighBytesSkipped",
                 "a\xC3\xA9\x80\xFF"
                 "b",
                 {{'a', 0, 0}, {'b', 20, 0}}},
        TextCase{"TabAndControlsSkipped",
                 "a\t\r\x01\x7F"
                 "b",
                 {{'a', 0, 0}, {'b', 20, 0}}},
        TextCase{"EmbeddedNulEndsText", "ab\0cd"s, {{'a', 0, 0}, {'b', 20, 0}}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Every drawable character picks its own glyph (catches an index off by one).
TEST(DrawText, EachCharacterDrawsItsOwnGlyph) {
    for (std::size_t i = 0; i < kAllDrawable.size(); ++i) {
        DisplayList list;
        drawText(list, std::string(1, kAllDrawable[i]), 5, 6, kWhite);
        std::vector<Line> expected;
        appendGlyph(expected, kGlyphs[i], 5, 6);
        EXPECT_EQ(linesOf(list), expected) << kAllDrawable[i];
    }
}

TEST(DrawText, LineCountIsTheSumOfItsGlyphs) {
    const std::string text = "level 12 cleared!\n" + kAllDrawable;
    std::size_t sum = 0;
    for (char c : text) {
        // Spaces and newlines draw nothing, but indexOf would give them the two strokes of '!'.
        if (c != ' ' && c != '\n') sum += static_cast<std::size_t>(glyphOf(c).segmentCount);
    }
    DisplayList list;
    drawText(list, text, 0, 0, kWhite);
    EXPECT_EQ(list.lineCount(), sum);
}

TEST(DrawText, EveryVertexHasTheGivenColour) {
    const Color color{200, 100, 50, 128};
    DisplayList list;
    drawText(list, "game over 99!", 0, 0, color);
    // Without any lines the loop below would pass without checking a thing.
    ASSERT_GT(list.lineCount(), 0u);
    for (const Vertex& v : list.lineVertices()) EXPECT_EQ(v.color, color);
}

// Centred text in a narrow window can start just below 2^31 and run past it.
TEST(DrawText, PenFarRightKeepsAdvancingPast32Bits) {
    // The pen starts 6 below 2^31, so the second character is already past it; a 32-bit pen could
    // not hold that position.
    const long long x = 2147483647LL - 5, y = 10;
    const std::string text = "zelmur 0123456789 zelmur!";
    DisplayList list;
    drawText(list, text, x, y, kWhite);

    std::vector<Line> expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ')
            appendGlyph(expected, glyphOf(text[i]), x + 20 * static_cast<long long>(i), y);
    }
    const std::vector<Line> drawn = linesOf(list);
    EXPECT_EQ(drawn, expected);
    ASSERT_FALSE(drawn.empty());
    // The last stroke belongs to '!', 24 cells on: x + 480 + 10 is 484 past 2^31 and rounds to 512
    // past it. A pen that had wrapped round would give a negative number.
    EXPECT_GT(drawn.back().x1, 2147483648.0f);  // floats are 256 apart up here
}

}  // namespace
