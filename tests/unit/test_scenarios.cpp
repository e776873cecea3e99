/*
 * Plays long games from a fixed seed and checks how they turn out rather than single steps. SetUp
 * seeds the generator before the reset, since the reset already draws from it. runFrames then
 * takes two callbacks with the frame number: one acts as the player, the other watches the game
 * and the events of that frame. The watchers gather values in captured locals, which the test
 * checks once the run is over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/game.h"
#include "core/headless.h"

// Whole games played frame by frame through the headless driver.
class Scenario : public ::testing::Test {
protected:
    void SetUp() override {
        game.random.reseed(2024);
        game.reset();
    }

    // A player who always stands in the lane of the shot nearest the rim.
    static void perfectPlayer(Game& g, long frame) {
        if (frame == 0) g.pressSpace();
        const auto nearest = std::max_element(
            g.shots.begin(), g.shots.end(),
            [](const Shot& a, const Shot& b) { return a.depth < b.depth; });
        // With no shot in flight max_element returns end(), and the player stays where it is.
        if (nearest != g.shots.end()) g.playerLane = static_cast<int>(nearest->lane);
    }

    Game game;
};

TEST_F(Scenario, IdlePlayerLosesEveryLifeAndReturnsToTitle) {
    long gameOverFrame = -1;
    int livesSeen = 5;
    int fireCues = 0;
    runFrames(game, 20000,
              [](Game& g, long frame) {
                  if (frame == 0) g.pressSpace();
                  g.playerLane = 13;  // a lane the cannon rarely fires into
              },
              [&](const Game& g, const FrameEvents& events, long frame) {
                  for (const SoundCue& cue : events.cues) fireCues += cue.effect == SoundEffect::Fire;
                  if (gameOverFrame < 0 && events.gameOver) gameOverFrame = frame;
                  // Tracking stops at game over, because the reset that comes with it puts the
                  // lives back to 5.
                  if (gameOverFrame < 0) livesSeen = std::min(livesSeen, g.lives);
              });
    ASSERT_GT(gameOverFrame, 0) << "the game never ended";
    EXPECT_EQ(livesSeen, 0);
    // Play goes on at zero lives, so ending the game takes six misses that cost a life, and the
    // shield absorbs at least the first miss. That makes seven shots or more.
    EXPECT_GT(fireCues, 6);
    EXPECT_FALSE(game.started);
    EXPECT_TRUE(game.shots.empty());
}

TEST_F(Scenario, FirstShotComesOnFrameHundredAndOneOfPlay) {
    long firstShot = -1;
    runFrames(game, 400,
              [](Game& g, long frame) {
                  if (frame == 0) g.pressSpace();
              },
              [&](const Game&, const FrameEvents& events, long frame) {
                  // A catch needs a shot in flight, so the first cue of the game is taken as the
                  // first shot.
                  if (firstShot < 0 && !events.cues.empty()) firstShot = frame;
              });
    // Frame 100 (the 101st) at the earliest; later if the cannon is between lanes.
    EXPECT_GE(firstShot, 100);
    EXPECT_LT(firstShot, 110);
}

TEST_F(Scenario, PerfectPlayerReachesLevelTenWithItsRules) {
    int lastScore = 0;
    bool scoreOnlyGrows = true;
    runFrames(game, 60000, perfectPlayer, [&](const Game& g, const FrameEvents&, long) {
        scoreOnlyGrows = scoreOnlyGrows && g.score >= lastScore;
        lastScore = g.score;
    });
    EXPECT_TRUE(scoreOnlyGrows);
    EXPECT_EQ(game.shield, 1);
    EXPECT_GE(game.level, 10);
    EXPECT_EQ(game.wobbleEnabled, 1);
    EXPECT_GE(game.lives, 6);
    // A miss sets the combo back to 0, so this also proves more than 200 catches in a row.
    EXPECT_GT(game.combo, 200);
}

TEST_F(Scenario, PerfectPlayerSeesLevelsComeEveryTwentyOneShots) {
    int shots = 0;
    int levelAtShot21 = -1;
    runFrames(game, 3000, perfectPlayer, [&](const Game& g, const FrameEvents& events, long) {
        for (const SoundCue& cue : events.cues) {
            if (cue.effect != SoundEffect::Fire) continue;
            ++shots;
            if (shots == 20) {
                EXPECT_EQ(g.level, 0);
            }
            // The watcher sees the state after the frame, and the shot that completes a level
            // raises it within that same frame.
            if (shots == 21) levelAtShot21 = g.level;
        }
    });
    EXPECT_EQ(levelAtShot21, 1);
}

TEST_F(Scenario, HighLevelsTurnAndBreathe) {
    runFrames(game, 250000, perfectPlayer, [](const Game& g, const FrameEvents&, long) {
        // A failed ASSERT leaves just this lambda, so the run goes on and may report again on
        // later frames.
        ASSERT_GE(g.laneCount, 14);
        ASSERT_LE(g.laneCount, 40);
        ASSERT_LE(g.ringCount, 20);
    });
    EXPECT_GT(game.level, 31);
    EXPECT_NE(game.rotation, 0.0);
    // The breathing swings the target radius between 30 and 70; the bounds leave one unit of slack
    // on both sides.
    EXPECT_GE(game.innerRadius, 29);
    EXPECT_LE(game.innerRadius, 71);
    EXPECT_EQ(game.fadeAlpha, game.level >= 40 ? 50 : 60);
}
