/*
 * Checks the level, colour and ring pattern rules by setting a game's fields directly, calling a
 * method and comparing the fields that result. Random choices are predicted by a second
 * RandomGenerator with the same seed, so the expected values hold only while the game draws in the
 * order the tests assume. Tables drive the level, scheme and pattern tests, and each row gets a
 * fresh NewGame, so nothing builds up from row to row.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/game.h"
#include "game_fixture.h"

using Levels = NewGame;

// The rules of a level, applied to a new game's values; `level` is the new level.
struct LevelCase {
    int level;
    bool newColors;     // draws a colour scheme
    int lives;          // after the level (a new game has 5)
    double shotSpeed;
    double fireInterval;
    int wobble;
    int fadeAlpha;
    // In the rows from 21 to 99 this is (level - 10) / 10: level 21 gives 1.1 and level 99 gives
    // 8.9.
    double rotationSpeed;
    int laneCount;      // from 14
    int ringCount;      // from 5
    const char* message;
};

class LevelRules : public Levels, public ::testing::WithParamInterface<LevelCase> {};

// The first draw of levelUp has to be the lane pattern and the second, if there is one, the colour
// scheme. The reference generator repeats those draws from the same seed, so an extra draw before
// either would break the comparison.
TEST_P(LevelRules, ApplyInOrder) {
    const LevelCase& c = GetParam();
    game.level = c.level;
    game.message = "super combo ! x10";  // "1up !" replaces a combo message
    const unsigned seed = 7;
    RandomGenerator reference(seed);
    const int patternDraw = reference.next();
    game.random.reseed(seed);
    game.levelUp();

    EXPECT_EQ(game.lanePattern, patternDraw % 5);
    EXPECT_EQ(game.patternTick, 0);
    EXPECT_EQ(game.lives, c.lives);
    EXPECT_DOUBLE_EQ(game.shotSpeed, c.shotSpeed);
    EXPECT_DOUBLE_EQ(game.fireInterval, c.fireInterval);
    EXPECT_EQ(game.wobbleEnabled, c.wobble);
    EXPECT_EQ(game.fadeAlpha, c.fadeAlpha);
    EXPECT_DOUBLE_EQ(game.rotationSpeed, c.rotationSpeed);
    EXPECT_EQ(game.laneCount, c.laneCount);
    EXPECT_EQ(game.ringCount, c.ringCount);
    EXPECT_EQ(game.message, c.message);

    // A colour scheme costs one more draw (or four for scheme 5).
    reference.reseed(seed);
    reference.next();
    const int schemeDraw = reference.next();
    if (!c.newColors) {
        EXPECT_EQ(game.tunnelRed, 255);
        EXPECT_EQ(game.randomColors, 0);
    } else if (schemeDraw % 7 == 6) {
        EXPECT_EQ(game.randomColors, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelRules,
    ::testing::Values(
        LevelCase{1, false, 5, 0.05, 20, 0, 255, 0, 14, 5, "super combo ! x10"},
        LevelCase{3, true, 5, 0.05, 20, 0, 255, 0, 14, 5, "super combo ! x10"},
        LevelCase{5, false, 5, 0.05, 20, 0, 255, 0, 15, 6, "super combo ! x10"},
        LevelCase{10, false, 6, 0.075, 19, 1, 128, 0, 15, 6, "1up !"},
        LevelCase{20, false, 6, 0.075, 19, 0, 64, 0, 15, 6, "1up !"},
        LevelCase{21, true, 5, 0.05, 20, 0, 255, 1.1, 14, 5, "super combo ! x10"},
        LevelCase{30, true, 6, 0.075, 19, 0, 60, 2.0, 15, 6, "1up !"},
        LevelCase{40, false, 6, 0.075, 19, 0, 50, 3.0, 15, 6, "1up !"},
        LevelCase{99, true, 5, 0.05, 20, 0, 255, 8.9, 14, 5, "super combo ! x10"},
        LevelCase{100, false, 6, 0.075, 19, 0, 255, 0, 15, 6, "1up !"}));

// A plain step would overshoot both limits: 0.29 + 0.025 is 0.315, held at 0.3, and 1.5 - 1 is
// 0.5, held at 1.0. Level 120 then steps from the limits themselves.
TEST_F(Levels, ShotSpeedAndIntervalStopAtTheirLimits) {
    game.shotSpeed = 0.29;
    game.fireInterval = 1.5;
    game.level = 110;
    game.levelUp();
    EXPECT_DOUBLE_EQ(game.shotSpeed, 0.3);
    EXPECT_DOUBLE_EQ(game.fireInterval, 1.0);
    game.level = 120;
    game.levelUp();
    EXPECT_DOUBLE_EQ(game.shotSpeed, 0.3);
    EXPECT_DOUBLE_EQ(game.fireInterval, 1.0);
}

TEST_F(Levels, LanesAndRingsStopAtFortyAndTwenty) {
    game.laneCount = 39;
    game.ringCount = 20;
    game.level = 75;
    game.levelUp();
    EXPECT_EQ(game.laneCount, 40);
    EXPECT_EQ(game.ringCount, 20);
    game.level = 80;
    game.levelUp();
    EXPECT_EQ(game.laneCount, 40);
    EXPECT_EQ(game.ringCount, 20);
}

// Level 99 sets (99 - 10) / 10 = 8.9, and later levels must leave that alone instead of reaching
// 9.0 at level 100.
TEST_F(Levels, RotationSpeedStaysFromLevelHundredOn) {
    game.level = 99;
    game.levelUp();
    for (int level = 100; level <= 103; ++level) {
        game.level = level;
        game.levelUp();
        EXPECT_DOUBLE_EQ(game.rotationSpeed, 8.9);
    }
}

// From a new game, forty levels in a row give the scheduled totals.
TEST_F(Levels, FortyLevelsFromANewGame) {
    // Eight levels divisible by 5 give 14 + 8 = 22 lanes and 5 + 8 = 13 rings. Four divisible by
    // 10 give a shot speed of 0.05 + 4 * 0.025 = 0.15, an interval of 20 - 4 = 16 and 5 + 4 = 9
    // lives. The wobble switched on at level 10 is still on.
    for (int level = 1; level <= 40; ++level) {
        game.level = level;
        game.levelUp();
    }
    EXPECT_EQ(game.laneCount, 22);
    EXPECT_EQ(game.ringCount, 13);
    EXPECT_DOUBLE_EQ(game.shotSpeed, 0.15);
    EXPECT_DOUBLE_EQ(game.fireInterval, 16);
    EXPECT_EQ(game.lives, 9);
    EXPECT_EQ(game.fadeAlpha, 50);
    EXPECT_EQ(game.wobbleEnabled, 1);
    EXPECT_DOUBLE_EQ(game.rotationSpeed, 3.0);
}

struct SchemeCase {
    int remainder;
    int red, green, blue;
    int randomColors;
};

class ColorSchemes : public Levels, public ::testing::WithParamInterface<SchemeCase> {};

// Finds a seed whose first draw has the wanted remainder mod 7.
unsigned seedForScheme(int remainder) {
    // The loop has no upper bound, so the remainder must lie in 0 to 6; no seed would match
    // another value.
    for (unsigned seed = 1;; ++seed) {
        RandomGenerator reference(seed);
        if (reference.next() % 7 == remainder) return seed;
    }
}

TEST_P(ColorSchemes, ByRemainder) {
    const SchemeCase& c = GetParam();
    // These starting values show which fields a scheme writes: remainder 6 must leave 11, 22 and
    // 33 in place, and the others must turn randomColors from 1 to 0.
    game.tunnelRed = 11;
    game.tunnelGreen = 22;
    game.tunnelBlue = 33;
    game.randomColors = 1;
    const unsigned seed = seedForScheme(c.remainder);
    RandomGenerator reference(seed);
    reference.next();
    // Declarators are evaluated left to right, so r, g and b are the second, third and fourth
    // draws.
    const int r = reference.next(), g = reference.next(), b = reference.next();
    game.random.reseed(seed);
    game.pickColorScheme();
    if (c.remainder == 5) {
        EXPECT_EQ(game.tunnelRed, r);
        EXPECT_EQ(game.tunnelGreen, g);
        EXPECT_EQ(game.tunnelBlue, b);
    } else {
        EXPECT_EQ(game.tunnelRed, c.red);
        EXPECT_EQ(game.tunnelGreen, c.green);
        EXPECT_EQ(game.tunnelBlue, c.blue);
    }
    EXPECT_EQ(game.randomColors, c.randomColors);
}

INSTANTIATE_TEST_SUITE_P(Levels, ColorSchemes,
                         ::testing::Values(SchemeCase{0, 255, 0, 0, 0}, SchemeCase{1, 0, 255, 0, 0},
                                           SchemeCase{2, 0, 0, 255, 0},
                                           SchemeCase{3, 190, 190, 190, 0},
                                           SchemeCase{4, 32, 32, 32, 0}, SchemeCase{5, 0, 0, 0, 0},
                                           // unchanged channels, random colours on
                                           SchemeCase{6, 11, 22, 33, 1}));

// Which interior rings (1 … 4 of 5) show under a pattern at a tick.
struct PatternCase {
    int pattern;
    int tick;
    const char* visible;  // one character per ring 1 … ringCount-1: 'x' shown, '.' hidden
};

class Patterns : public Levels, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Patterns, ShowTheirRings) {
    const PatternCase& c = GetParam();
    game.lanePattern = c.pattern;
    game.patternTick = c.tick;
    std::string shown;
    for (int ring = 1; ring < game.ringCount; ++ring) shown += game.segmentVisible(ring) ? 'x' : '.';
    EXPECT_EQ(shown, c.visible);
}

// Pattern 0 shows ring tick % 5, so tick 7 shows ring 2 and tick 5 shows none. Pattern 1 swaps
// even and odd rings every 10 ticks, and pattern 2 hides all rings for 20 ticks, then shows them
// for 20. Pattern 3 parts from pattern 0 at tick 7, where it shows ring 3.
INSTANTIATE_TEST_SUITE_P(
    Levels, Patterns,
    ::testing::Values(PatternCase{0, 0, "...."}, PatternCase{0, 1, "x..."}, PatternCase{0, 4, "...x"},
                      PatternCase{0, 5, "...."}, PatternCase{0, 7, ".x.."},
                      PatternCase{1, 0, ".x.x"}, PatternCase{1, 9, ".x.x"},
                      PatternCase{1, 10, "x.x."}, PatternCase{1, 20, ".x.x"},
                      PatternCase{2, 0, "...."}, PatternCase{2, 19, "...."},
                      PatternCase{2, 20, "xxxx"}, PatternCase{2, 40, "...."},
                      PatternCase{3, 1, "x..."}, PatternCase{3, 2, ".x.."}, PatternCase{3, 4, "...x"},
                      PatternCase{3, 7, "..x."}, PatternCase{4, 3, "xxxx"},
                      PatternCase{5, 123, "xxxx"}));

// The second reference number must be the game's next one, which proves that picking a pattern
// used up exactly one draw.
TEST_F(Levels, PickLanePatternDrawsOnceAndRestartsTheTick) {
    game.patternTick = 99;
    RandomGenerator reference(21);
    const int draw = reference.next();
    const int next = reference.next();
    game.random.reseed(21);
    game.pickLanePattern();
    EXPECT_EQ(game.lanePattern, draw % 5);
    EXPECT_EQ(game.patternTick, 0);
    EXPECT_EQ(game.random.next(), next);
}

TEST_F(Levels, TickPatternCountsFrames) {
    game.tickPattern();
    game.tickPattern();
    EXPECT_EQ(game.patternTick, 2);
}

TEST_F(Levels, PatternsLookTheSameAcrossTheTickWrap) {
    // The tick wraps long before it could overflow; for every pattern and
    // ring count a tick shows the same rings as the tick one cycle later.
    const int cycle = 232792560;
    // The cycle divides evenly by each ring count from 5 to 20 and by the 40 ticks of pattern 2,
    // so adding it changes neither tick % ringCount nor the place in that blink.
    const auto shown = [this](int tick) {
        game.patternTick = tick;
        std::string rings;
        for (int ring = 1; ring < game.ringCount; ++ring) rings += game.segmentVisible(ring) ? 'x' : '.';
        return rings;
    };
    for (int pattern = 0; pattern <= 3; ++pattern) {
        game.lanePattern = pattern;
        for (int rings = 5; rings <= 20; ++rings) {
            game.ringCount = rings;
            for (int tick = 0; tick < 45; ++tick) {
                EXPECT_EQ(shown(tick), shown(tick + cycle)) << pattern << " " << rings << " " << tick;
            }
        }
    }
    // This is the last tick before the wrap; one more step has to give 0, not the cycle length.
    game.patternTick = cycle - 1;
    game.tickPattern();
    EXPECT_EQ(game.patternTick, 0);
}
