/*
 * Pins down the state a new game starts in and shows that a reset brings a game in progress back
 * to it. One helper holds the expected values as literals and runs both on a fresh game and after
 * a reset, so the two must agree. Two things are checked apart from it: the held mouse button,
 * which outlives a reset, and the random generator, which a reset advances by one draw.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/game.h"
#include "core/headless.h"
#include "game_fixture.h"

using ResetTest = NewGame;

namespace {

// The EXPECT macros carry on after a mismatch, so one run lists all the fields that differ.
// mouseHeld is left out because a reset keeps it.
void expectStartValues(const Game& g) {
    EXPECT_FALSE(g.started);
    EXPECT_EQ(g.lives, 5);
    EXPECT_EQ(g.shield, 2);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.combo, 0);
    EXPECT_EQ(g.level, 0);
    EXPECT_EQ(g.laneCount, 14);
    EXPECT_EQ(g.ringCount, 5);
    EXPECT_TRUE(g.shots.empty());
    EXPECT_EQ(g.cannonPos, 1.0);
    EXPECT_EQ(g.cannonTarget, 1.0);
    EXPECT_EQ(g.cannonForward, 0);
    EXPECT_EQ(g.fireCooldown, 100);
    EXPECT_EQ(g.fireInterval, 20.0);
    EXPECT_EQ(g.shotSpeed, 0.05);
    EXPECT_EQ(g.tunnelRed, 255);
    EXPECT_EQ(g.tunnelGreen, 0);
    EXPECT_EQ(g.tunnelBlue, 0);
    EXPECT_EQ(g.randomColors, 0);
    EXPECT_EQ(g.rotation, 0.0);
    EXPECT_EQ(g.rotationSpeed, 0.0);
    EXPECT_EQ(g.innerRadius, 50.0);
    EXPECT_EQ(g.innerRadiusTarget, 50.0);
    EXPECT_EQ(g.fadeAlpha, 255);
    EXPECT_EQ(g.lanePattern, 5);
    EXPECT_EQ(g.patternTick, 0);
    EXPECT_EQ(g.message, "");
    EXPECT_EQ(g.messageTimer, 0);
    EXPECT_EQ(g.playerLane, 0);
    EXPECT_EQ(g.regenTicks, 0);
    EXPECT_EQ(g.shotsThisLevel, 0);
    EXPECT_EQ(g.pulsePhase, 0);
    EXPECT_EQ(g.breathPhase, 0);
    EXPECT_EQ(g.wobbleEnabled, 0);
    EXPECT_EQ(g.wobblePhase, 44);
    EXPECT_EQ(g.scaleX, 0.9649174750423314);
    EXPECT_EQ(g.scaleY, 0.9618322963073747);
    for (int sector : g.profile) EXPECT_EQ(sector, 20);
}

}  // namespace

TEST_F(ResetTest, NewGameHasStartValues) { expectStartValues(game); }

TEST_F(ResetTest, ResetAfterPlayRestoresStartValues) {
    startPlaying();
    // A game that has gone some way: levels, colours, rotation, shots.
    game.level = 33;
    game.laneCount = 20;
    game.ringCount = 11;
    // Called with the level already at 33, so that what levelUp changes has also left its start
    // value before the reset.
    game.levelUp();
    game.rotation = 123.0;
    game.innerRadius = 61;
    game.pulsePhase = 90;
    game.shots.push_back({2.0f, 3.0f});
    game.score = 900;
    game.message = "1up !";
    game.messageTimer = 12;
    game.profile[7] = 3;

    game.reset();
    expectStartValues(game);
}

TEST_F(ResetTest, MouseButtonHeldThroughResetStaysHeld) {
    game.pressMouseButton();
    game.reset();
    EXPECT_EQ(game.mouseHeld, 1);
    game.releaseMouseButton();
    game.reset();
    EXPECT_EQ(game.mouseHeld, 0);
}

TEST(ResetRandom, DrawsExactlyOneRandomNumber) {
    RandomGenerator reference(77);
    reference.next();
    const int second = reference.next();

    Game game;
    // The seed goes in between construction and reset because reset itself draws. If it drew
    // twice, the next number would be the reference's third, not its second.
    game.random.reseed(77);
    game.reset();
    EXPECT_EQ(game.random.drawn(), 1u);
    EXPECT_EQ(game.random.next(), second);
}

TEST(ResetRandom, ConstructionAloneDrawsNothing) {
    Game game;
    EXPECT_EQ(game.random.drawn(), 0u);
    EXPECT_EQ(game.mouseHeld, 0);
}
