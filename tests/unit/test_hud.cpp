/*
 * Draws the heads-up display into a display list and checks the texts read back from it: where
 * they start, their colours and their order. The fixture's draw passes the game's own random
 * generator, so a test that reseeds it beforehand knows which numbers the drawing will use.
 * Expected positions follow from a character width of 20 pixels in a window of 800 by 600 unless a
 * test gives another size. The last test checks the centring arithmetic by itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "game_fixture.h"
#include "view/display_list.h"
#include "view/hud.h"
#include "view_helpers.h"

class Hud : public NewGame {
protected:
    DisplayList draw(unsigned width = 800, unsigned height = 600) {
        DisplayList list;
        drawHud(game, game.random, width, height, list);
        return list;
    }

    // The lines that every frame shows, as formatted for the game now.
    std::vector<std::string> statusTexts() const {
        // The order is that of drawing, and tests rely on it as indices: 2 is the shield, 4 the
        // level, and a text appended by a test begins at 6.
        return {"score " + std::to_string(game.score), "life " + std::to_string(game.lives),
                "shield " + std::to_string(game.shield),
                "regen " + std::to_string(game.regenTicks * 2),
                "level " + std::to_string(game.level), "quorvel"};
    }
};

TEST_F(Hud, StatusLinesInPlaceAndColour) {
    game.score = 1230;
    game.regenTicks = 25;  // shown doubled
    const DisplayList list = draw();
    const auto texts = readTexts(list, 0, statusTexts());
    const TextPlacement expected[] = {{{10, 10}, kWhite},   {{10, 35}, kRed},
                                      {{10, 60}, kBlue},    {{10, 85}, kCyan},
                                      {{660, 580}, kWhite}, {{10, 575}, {128, 128, 128, 255}}};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].pen, expected[i].pen) << statusTexts()[i];
        EXPECT_EQ(texts[i].color, expected[i].color) << statusTexts()[i];
    }
    // Counting the lines of the whole list catches anything drawn in addition to the six texts,
    // which the comparisons above would not notice.
    std::size_t total = 0;
    for (const std::string& text : statusTexts()) total += linesOfText(text);
    EXPECT_EQ(list.lineCount(), total);  // no combo, no message
    EXPECT_EQ(statusTexts()[3], "regen 50");
}

// The x at which each text must start so that it ends at the right edge. "level 0" has 7
// characters, so 800 - 7 * 20 = 660; "combo x12" has 9, so 800 - 180 = 620.
struct RightAlignCase {
    int level;
    int combo;
    float levelX;
    float comboX;
};

class RightAligned : public Hud, public ::testing::WithParamInterface<RightAlignCase> {};

TEST_P(RightAligned, EndAtTheRightEdge) {
    const RightAlignCase& c = GetParam();
    game.level = c.level;
    game.combo = c.combo;
    const DisplayList list = draw();
    auto texts = statusTexts();
    // The combo is drawn after the status lines, which puts it at index 6.
    texts.push_back("combo x" + std::to_string(c.combo));
    const auto placed = readTexts(list, 0, texts);
    EXPECT_EQ(placed[4].pen, (Point{c.levelX, 580}));
    EXPECT_EQ(placed[6].pen, (Point{c.comboX, 10}));
}

INSTANTIATE_TEST_SUITE_P(Hud, RightAligned,
                         ::testing::Values(RightAlignCase{0, 3, 660, 640},
                                           RightAlignCase{12, 12, 640, 620}));

TEST_F(Hud, NegativeValuesLoseTheirSignButKeepTheirWidth) {
    game.shield = -1;
    game.level = 0;
    const DisplayList list = draw();
    // "shield -1": the minus takes no room, so the 1 follows the space.
    const auto placed = readTexts(list, 0, statusTexts());
    EXPECT_EQ(placed[2].pen, (Point{10, 60}));
}

struct MessageCase {
    int timer;
    // Heights of the three copies in drawing order. Around the centred height of 290 the first
    // lies twice as far off as the second, and the third does not move: 298, 294, 290 or 284, 287,
    // 290.
    float yA, yB, yC;
};

class Message : public Hud, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(Message, ThreeShakingCopiesInRandomColours) {
    const MessageCase& c = GetParam();
    game.message = "outch !";
    game.messageTimer = c.timer;
    // A second generator with the same seed reveals the nine numbers in advance, three for each
    // copy. The game's generator is reseeded right before drawing so that both sequences begin at
    // the same place.
    RandomGenerator reference(3);
    int r[9];
    for (int& v : r) v = reference.next();
    game.random.reseed(3);
    const DisplayList list = draw();
    auto texts = statusTexts();
    texts.insert(texts.end(), {"outch !", "outch !", "outch !"});
    const auto placed = readTexts(list, 0, texts);
    const float ys[] = {c.yA, c.yB, c.yC};
    for (int copy = 0; copy < 3; ++copy) {
        EXPECT_EQ(placed[6 + copy].pen, (Point{330, ys[copy]})) << copy;
        const int* d = r + 3 * copy;
        // A copy's three numbers are used in reverse: copy 1 takes r[5], r[4] and r[3] as its
        // first, second and third colour component.
        EXPECT_EQ(placed[6 + copy].color, rgba(d[2] % 255, d[1] % 255, d[0] % 255, 255));
    }
}

INSTANTIATE_TEST_SUITE_P(Hud, Message,
                         ::testing::Values(MessageCase{10, 298, 294, 290},
                                           MessageCase{18, 284, 287, 290}));

TEST_F(Hud, RandomDrawsOnlyForComboAndMessage) {
    RandomGenerator reference(10);
    const int first = reference.next();
    game.random.reseed(10);
    draw();
    // If drawing had taken even one number, the next would be the second of the sequence and not
    // the first.
    EXPECT_EQ(game.random.next(), first);  // nothing drawn without combo or message

    game.combo = 2;
    game.message = "start!";
    game.messageTimer = 5;
    game.random.reseed(10);
    // Skips the twelve numbers that a combo and a message use together, so the next one is what
    // must be left over after drawing.
    for (int i = 0; i < 12; ++i) game.random.next();
    const int thirteenth = game.random.next();
    game.random.reseed(10);
    draw();
    EXPECT_EQ(game.random.next(), thirteenth);  // three for the combo, nine for the message
}

// The message has 17 characters, 340 pixels, and cannot fit in a width of 100, so its start would
// be negative and wraps in unsigned arithmetic.
TEST_F(Hud, MessageInANarrowWindowStaysOutOfView) {
    game.message = "super combo ! x10";
    game.messageTimer = 7;
    const DisplayList list = draw(100, 10);
    for (std::size_t v = 0; v < list.lineVertices().size(); ++v) {
        const Point pos = list.lineVertices()[v].position;
        const bool inView = pos.x >= 0 && pos.x <= 100 && pos.y >= 0 && pos.y <= 10;
        // Each line has two vertices and the message's three copies are drawn last, so its
        // vertices are those after all the other lines. Only they must be out of view.
        const bool isMessage = v >= 2 * (list.lineCount() - 3 * linesOfText(game.message));
        if (isMessage) {
            EXPECT_FALSE(inView) << pos.x << "," << pos.y;
        }
    }
}

TEST(CentredStart, UnsignedHalving) {
    EXPECT_EQ(centredStart(800, 7), 330u);
    EXPECT_EQ(centredStart(801, 7), 330u);  // the odd pixel is dropped
    EXPECT_EQ(centredStart(600, 1), 290u);
    // As unsigned 32-bit numbers, 100 - 29 * 20 wraps to 2^32 - 480, half of which is 2^31 - 240,
    // just above this bound.
    EXPECT_GE(centredStart(100, 29), 0x80000000u - 290);  // far beyond the right edge
}
