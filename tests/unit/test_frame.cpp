/*
 * Checks what composeFrame puts into a DisplayList for a game in a known state: the order of the
 * runs, where texts stand, their colours, and how many random numbers a frame uses up. Every test
 * sets up the fixture's game, composes into a fresh list and reads that list back. Rectangles,
 * circles and line vertices are stored apart, and the runs tell in which order they are drawn.
 * Texts are only lines, so they are found by counting the lines drawn before them. Composing draws
 * from the game's own generator, so a test that compares random numbers must reseed it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "game_fixture.h"
#include "view/display_list.h"
#include "view/frame.h"
#include "view_helpers.h"

using Frame = NewGame;

TEST_F(Frame, TitleFrameInDrawOrder) {
    DisplayList list;
    composeFrame(game, game.random, 800, 600, list);
    const auto& runs = list.runs();
    ASSERT_EQ(runs.size(), 4u);  // veil, tunnel lines, cannon, HUD and title lines
    EXPECT_EQ(runs[0].kind, DisplayList::Kind::Rect);
    EXPECT_EQ(runs[1].kind, DisplayList::Kind::Lines);
    EXPECT_EQ(runs[2].kind, DisplayList::Kind::Circle);
    EXPECT_EQ(runs[3].kind, DisplayList::Kind::Lines);
    EXPECT_EQ(list.rects()[0].size, (Point{800, 600}));
    EXPECT_EQ(list.rects()[0].fill, (Color{0, 0, 0, 255}));

    // A run of lines counts vertices, two to a line, so half the count is the index of the first
    // HUD line.
    const std::size_t tunnelLines = runs[1].count / 2;
    const std::size_t hudLines = linesOfText("score 0") + linesOfText("life 5") +
                                 linesOfText("shield 2") + linesOfText("regen 0") +
                                 linesOfText("level 0") + linesOfText("quorvel");
    const auto title =
        readTexts(list, tunnelLines + hudLines,
                  {"zelmur !", "click or press space to start", "press s for settings"});
    // A character takes 20 pixels and each line is centred: 8 characters give (800 - 160) / 2 =
    // 320, 29 give (800 - 580) / 2 = 110, and 20 give (800 - 400) / 2 = 200.
    EXPECT_EQ(title[0].pen, (Point{320, 20}));
    EXPECT_EQ(title[1].pen, (Point{110, 290}));
    EXPECT_EQ(title[2].pen, (Point{200, 330}));
    EXPECT_EQ(title[0].color, title[1].color);
    EXPECT_EQ(title[0].color, title[2].color);
    EXPECT_EQ(list.lineCount(), tunnelLines + hudLines + linesOfText("zelmur !") +
                                    linesOfText("click or press space to start") +
                                    linesOfText("press s for settings"));
}

// The title's words for keys and for taps: each its own lines where the
// title says how to start and how to open the settings, in the title's
// colour, and the same random numbers drawn (the colour, once a frame).
struct WordsCase {
    TitleWords words;
    const char* start;
    Point startPen;
    const char* settings;
    Point settingsPen;
};

TEST_F(Frame, TitleSpeaksOfKeysOrTapsWithTheSameRandomNumbers) {
    const std::size_t hudLines = linesOfText("score 0") + linesOfText("life 5") +
                                 linesOfText("shield 2") + linesOfText("regen 0") +
                                 linesOfText("level 0") + linesOfText("quorvel");
    const WordsCase cases[] = {
        {TitleWords::Keys,
         "click or press space to start",
         {110, 290},
         "press s for settings",
         {200, 330}},
        {TitleWords::Taps, "tap to start", {280, 290}, "settings by the button below", {120, 330}},
    };
    // Set by the Keys case and compared by the Taps case, so Keys must stay first in the table.
    int nextDraw = 0;
    for (const WordsCase& words : cases) {
        SCOPED_TRACE(words.start);
        game.random.reseed(9);
        game.reset();
        DisplayList list;
        // The fresh card adds no lines, which the exact line count below relies on.
        composeFrame(game, game.random, 800, 600, GameOverCard{}, list, words.words);
        const std::size_t tunnelLines = list.runs()[1].count / 2;
        const auto title =
            readTexts(list, tunnelLines + hudLines, {"zelmur !", words.start, words.settings});
        EXPECT_EQ(title[1].pen, words.startPen);
        EXPECT_EQ(title[2].pen, words.settingsPen);
        EXPECT_EQ(title[1].color, title[0].color);
        EXPECT_EQ(title[2].color, title[0].color);
        EXPECT_EQ(list.lineCount(), tunnelLines + hudLines + linesOfText("zelmur !") +
                                        linesOfText(words.start) + linesOfText(words.settings));
        if (words.words == TitleWords::Keys) {
            nextDraw = game.random.next();
        } else {
            // Both passes began at seed 9, so an equal next number means the generator stands at
            // the same place.
            EXPECT_EQ(game.random.next(), nextDraw);
        }
    }
}

TEST_F(Frame, PlayFrameHasNoTitleAndDrawsShots) {
    game.pressSpace();
    game.messageTimer = 0;
    // The shots are put in by hand and no update runs, so the number of circles is fixed.
    game.shots.push_back({1.0f, 2.0f});
    game.shots.push_back({3.0f, 5.0f});
    DisplayList list;
    composeFrame(game, game.random, 800, 600, list);
    EXPECT_EQ(list.circles().size(), 3u);  // the cannon and two shots, in one run
    ASSERT_EQ(list.runs().size(), 4u);
    EXPECT_EQ(list.runs()[2].kind, DisplayList::Kind::Circle);
    EXPECT_EQ(list.runs()[2].count, 3u);
    EXPECT_EQ(list.runs().back().kind, DisplayList::Kind::Lines);
}

struct FadeCase {
    int fadeAlpha;
    std::uint8_t alpha;
};

class Fade : public Frame, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(Fade, VeilUsesTheLowByte) {
    game.fadeAlpha = GetParam().fadeAlpha;
    DisplayList list;
    composeFrame(game, game.random, 1024, 700, list);
    EXPECT_EQ(list.rects()[0].fill, (Color{0, 0, 0, GetParam().alpha}));
    EXPECT_EQ(list.rects()[0].size, (Point{1024, 700}));
}

// The last case is wider than a byte: 0x1ff is 511, whose low byte 0xff gives 255.
INSTANTIATE_TEST_SUITE_P(Frame, Fade,
                         ::testing::Values(FadeCase{255, 255}, FadeCase{128, 128}, FadeCase{50, 50},
                                           FadeCase{0, 0}, FadeCase{0x1ff, 255}));

TEST_F(Frame, ResizedWindowCentresTheTunnel) {
    DisplayList list;
    composeFrame(game, game.random, 1200, 900, list);
    // The inner end of spoke 0 lies right of the new centre (600, 450).
    const Vertex& first = list.lineVertices().at(0);
    EXPECT_NEAR(first.position.x, 600 + 1.8 * 50 * game.scaleX, 1e-3);
    EXPECT_NEAR(first.position.y, 450, 1e-3);
}

// One whole frame in title mode with random colours, a combo and a message:
// every random number is drawn in its fixed order.
TEST_F(Frame, RandomNumbersOfAFrameInOrder) {
    game.randomColors = 1;
    game.combo = 4;
    game.message = "start!";
    game.messageTimer = 9;
    game.playerLane = 2;

    // A wedge takes 6 draws for its spoke and 6 for each of 6 segments, so 14 * 42 = 588, and the
    // other 21 make 609. The last 3 are the title's colour.
    const int total = 14 * (6 + 6 * 6) + 6 + 3 + 9 + 3;
    RandomGenerator reference(31);
    // One more than the frame uses: draws[609] is the number that must come next after it.
    std::vector<int> draws(total + 1);
    for (int& d : draws) d = reference.next();
    // Reseeding comes after the setup, right before composing, so that draw 0 is the frame's
    // first.
    game.random.reseed(31);
    DisplayList list;
    composeFrame(game, game.random, 800, 600, list);
    EXPECT_EQ(game.random.next(), draws[total]);

    // The first wedge's spoke and inner segment take draws 0 to 11.
    const auto low = [&](int i) { return static_cast<std::uint8_t>(draws[i] & 0xFF); };
    // The spoke's inner end has a fixed alpha of 32, which takes no draw; only red, green and blue
    // do.
    EXPECT_EQ(list.lineVertices()[0].color, (Color{low(0), low(1), low(2), 32}));
    EXPECT_EQ(list.lineVertices()[1].color, (Color{low(3), low(4), low(5), 255}));
    EXPECT_EQ(list.lineVertices()[2].color, (Color{low(6), low(7), low(8), 255}));
    EXPECT_EQ(list.lineVertices()[3].color, (Color{low(9), low(10), low(11), 255}));

    // The title colour comes from the last three: red from the third.
    const Color title = list.lineVertices().back().color;
    // Here the channel is the remainder by 255, not the low byte as in the tunnel: a draw of 511
    // would give 1 here and 255 there. Red is draw 608, green 607 and blue 606.
    EXPECT_EQ(title,
              rgba(draws[total - 1] % 255, draws[total - 2] % 255, draws[total - 3] % 255, 255));
}
