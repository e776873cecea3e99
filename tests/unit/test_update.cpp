/*
 * Steps the game one update at a time and checks what a frame does to timers, shield, shots,
 * score, cannon and level. Tests on Update run a new game still on its title screen, while those
 * on Playing start from a game in play with its timers and cannon set to known values. A test
 * arranges a few fields, calls update and reads back the fields and the returned events. Several
 * results depend on the order within the frame: shots move before they are judged, a lost life
 * ends the frame early, and catch, cannon turn and fire take their random numbers in that order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game.h"
#include "core/headless.h"
#include "game_fixture.h"

using Update = NewGame;

// A game in play whose cannon stays put and never fires on its own, so a
// test controls every shot.
class Playing : public NewGame {
protected:
    // The base SetUp and startPlaying have to come first, since the lines after them overwrite
    // what the start of play leaves behind. With position and target equal, the next update keeps
    // the cannon in place but also draws a new target, so a test of several frames must set both
    // again to hold it.
    void SetUp() override {
        NewGame::SetUp();
        startPlaying();
        game.fireCooldown = 1000;
        game.cannonPos = 3.0;
        game.cannonTarget = 3.0;
        game.message.clear();
        game.messageTimer = 0;
    }
};

TEST_F(Update, MessageTimerCountsDownToZero) {
    game.messageTimer = 2;
    game.update();
    EXPECT_EQ(game.messageTimer, 1);
    game.update();
    // One update more than the timer needs, to show that it stops at 0 and does not go negative.
    game.update();
    EXPECT_EQ(game.messageTimer, 0);
}

// The shield moves one point toward 1 at a time. regenTicks counts up to 50, and the frame after
// that changes the shield and clears the count, so a step takes 51 frames and going from -1 to 1
// takes 102. At 1 the count stays at 0.
struct RegenCase {
    int shield;
    int regenTicks;
    int frames;
    int shieldAfter;
    int ticksAfter;
};

class ShieldRegen : public NewGame, public ::testing::WithParamInterface<RegenCase> {};

TEST_P(ShieldRegen, MovesTowardOne) {
    const RegenCase& c = GetParam();
    game.shield = c.shield;
    game.regenTicks = c.regenTicks;
    // The game was never started, so this also shows that the shield regenerates on the title
    // screen.
    for (int i = 0; i < c.frames; ++i) game.update();
    EXPECT_EQ(game.shield, c.shieldAfter);
    EXPECT_EQ(game.regenTicks, c.ticksAfter);
}

INSTANTIATE_TEST_SUITE_P(Update, ShieldRegen,
                         ::testing::Values(RegenCase{2, 0, 50, 2, 50},  // a new game's 2 ...
                                           RegenCase{2, 0, 51, 1, 0},   // ... falls to 1 on frame 51
                                           RegenCase{0, 0, 51, 1, 0}, RegenCase{-1, 0, 51, 0, 0},
                                           RegenCase{-1, 0, 102, 1, 0}, RegenCase{1, 0, 200, 1, 0}));

TEST_F(Update, TitleModeCyclesThePlayerLane) {
    for (int frame = 1; frame <= 30; ++frame) {
        game.update();
        // The lane goes up by one per frame and wraps at the 14 lanes: frame 13 gives lane 13,
        // frame 14 gives lane 0.
        EXPECT_EQ(game.playerLane, frame % 14);
    }
    EXPECT_TRUE(game.shots.empty());
    // The cooldown stands still on the title screen, so the wait for the first shot begins with
    // play.
    EXPECT_EQ(game.fireCooldown, 100);
}

TEST_F(Playing, ShotCaughtInTheLastSegment) {
    game.playerLane = 2;
    // Just short of ring 4. The frame's step of 0.05 takes it to 4.02, inside the last of the five
    // segments, where a player in the same lane catches it.
    game.shots.push_back({3.97f, 2.0f});
    const FrameEvents events = game.update();
    EXPECT_TRUE(game.shots.empty());
    EXPECT_EQ(game.score, 10);
    EXPECT_EQ(game.combo, 1);
    ASSERT_EQ(events.cues.size(), 1u);
    EXPECT_EQ(events.cues[0].effect, SoundEffect::Catch);
}

TEST_F(Playing, ShotOnTheRimExactlyIsCaughtNotMissed) {
    game.playerLane = 4;
    game.shield = 1;
    game.shots.push_back({4.95f, 4.0f});
    game.shotSpeed = 0.05;
    game.update();
    // 4.95f + 0.05 rounds to 5.0f exactly: on the rim, not past it.
    EXPECT_EQ(game.score, 10);
    EXPECT_EQ(game.shield, 1);
}

TEST_F(Playing, ShotOnAnotherLaneWaitsForThePlayer) {
    game.playerLane = 1;
    // The shot is still in the last segment after two steps, at about 4.1, so the player can
    // arrive a frame late and catch it.
    game.shots.push_back({4.0f, 2.0f});
    game.update();
    EXPECT_EQ(game.shots.size(), 1u);
    game.playerLane = 2;
    game.update();
    EXPECT_TRUE(game.shots.empty());
    EXPECT_EQ(game.score, 10);
}

TEST_F(Playing, ThreeCatchesInARowScoreTenElevenTwelve) {
    game.playerLane = 0;
    int previous = 0;
    // A catch is worth 10 plus the combo as it stood before the catch, which then grows by one.
    for (int expectedGain : {10, 11, 12}) {
        game.shots.push_back({4.5f, 0.0f});
        game.update();
        EXPECT_EQ(game.score - previous, expectedGain);
        previous = game.score;
    }
    EXPECT_EQ(game.combo, 3);
}

// The message depends on the combo after the catch, one more than comboBefore. In these rows it
// appears at tens below 100, hundreds below 1000 and thousands below 10000; so 110, 1100 and 10000
// stay silent.
struct ComboCase {
    int comboBefore;
    const char* message;  // nullptr: the message stays as it was
};

class ComboMessages : public Playing, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(ComboMessages, FromTheTable) {
    const ComboCase& c = GetParam();
    game.combo = c.comboBefore;
    game.message = "before";
    game.messageTimer = 3;
    game.shots.push_back({4.5f, 0.0f});
    game.update();
    if (c.message != nullptr) {
        EXPECT_EQ(game.message, c.message);
        // A full 20 and not 19: the countdown of the frame has already run when the catch sets the
        // timer.
        EXPECT_EQ(game.messageTimer, 20);
    } else {
        EXPECT_EQ(game.message, "before");
        EXPECT_EQ(game.messageTimer, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Update, ComboMessages,
                         ::testing::Values(ComboCase{9, "super combo ! x10"},
                                           ComboCase{89, "super combo ! x90"},
                                           ComboCase{10, nullptr},
                                           ComboCase{99, "hyper combo ! x100"},
                                           ComboCase{109, nullptr},
                                           ComboCase{899, "hyper combo ! x900"},
                                           ComboCase{999, "ultra combo ! x1000"},
                                           ComboCase{1099, nullptr},
                                           ComboCase{8999, "ultra combo ! x9000"},
                                           ComboCase{9999, nullptr}));

TEST_F(Playing, MissWithShieldCostsAShieldPoint) {
    game.shield = 1;
    game.combo = 7;
    game.regenTicks = 30;
    game.playerLane = 5;
    // On the rim but in another lane: the step to 5.05 takes it past the rim, and that is a miss.
    game.shots.push_back({5.0f, 2.0f});
    game.shots.push_back({1.0f, 2.0f});
    game.update();
    EXPECT_EQ(game.shield, 0);
    EXPECT_EQ(game.combo, 0);
    EXPECT_EQ(game.lives, 5);
    ASSERT_EQ(game.shots.size(), 1u);  // only the missed shot goes
    EXPECT_FLOAT_EQ(game.shots.front().depth, 1.05f);
}

TEST_F(Playing, MissWithoutShieldCostsALife) {
    game.shield = 0;
    game.shotSpeed = 0.05;
    game.playerLane = 5;
    game.shots.push_back({5.0f, 2.0f});
    // Still far from the rim. It is here to show that a lost life clears the shots in flight,
    // unlike a miss that the shield takes.
    game.shots.push_back({1.0f, 3.0f});
    game.update();
    // The shield drops below zero, so regeneration first has to bring it to 0 and then to 1 before
    // it absorbs a miss again.
    EXPECT_EQ(game.shield, -1);
    EXPECT_EQ(game.lives, 4);
    EXPECT_TRUE(game.shots.empty());
    EXPECT_EQ(game.message, "outch !");
    EXPECT_EQ(game.messageTimer, 20);
    EXPECT_EQ(game.fireCooldown, 50);
    EXPECT_DOUBLE_EQ(game.shotSpeed, 0.1);
}

TEST_F(Playing, TwoMissesInOneFrameTakeShieldAndLife) {
    game.shield = 1;
    game.playerLane = 5;
    game.cannonTarget = 9;  // the cannon would move if the frame went on
    // The first miss takes the shield from 1 to 0, the second finds it empty and costs the life.
    // The third shot shows that the rest are cleared too.
    game.shots.push_back({5.0f, 1.0f});
    game.shots.push_back({5.0f, 2.0f});
    game.shots.push_back({0.5f, 3.0f});
    game.update();
    EXPECT_EQ(game.shield, -1);
    EXPECT_EQ(game.lives, 4);
    EXPECT_TRUE(game.shots.empty());
    EXPECT_EQ(game.cannonPos, 3.0);  // the rest of the frame was skipped
}

TEST_F(Playing, LastLifeLostReturnsToTitle) {
    // Zero lives is still a playable state; the next unshielded miss ends the game.
    game.lives = 0;
    game.shield = 0;
    game.score = 500;
    game.pressMouseButton();
    game.shots.push_back({5.0f, 1.0f});
    const FrameEvents events = game.update();
    // The events are returned separately from the game, so they still report the end although the
    // game has already been reset.
    EXPECT_TRUE(events.gameOver);
    EXPECT_FALSE(game.started);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.lives, 5);
    EXPECT_EQ(game.mouseHeld, 1);
    // No cannon motion after the reset: it still stands at the new game's place.
    EXPECT_EQ(game.cannonPos, 1.0);
    // A cannon step would have found the new game's cannon at its target and turned this to 1; a
    // title step would likewise have moved the player to lane 1.
    EXPECT_EQ(game.cannonForward, 0);
    EXPECT_EQ(game.playerLane, 0);
}

TEST_F(Update, FirstFrameReachesTheCannonTarget) {
    game.update();
    EXPECT_EQ(game.cannonPos, 1.0);
    // A new game has position and target both at 1.0, so the first frame counts as an arrival: the
    // direction flips from 0 and a target from 0 to 12 is drawn.
    EXPECT_EQ(game.cannonForward, 1);
    EXPECT_GE(game.cannonTarget, 0.0);
    EXPECT_LE(game.cannonTarget, 12.0);
}

struct CannonCase {
    double pos;
    int forward;
    double expected;
};

class CannonWrap : public Playing, public ::testing::WithParamInterface<CannonCase> {};

// The cannon moves 0.2 lanes per frame here. Past an end it is set to the opposite end and the
// remainder is dropped: 13.9 + 0.2 gives 0.0 rather than 0.1, and 0.1 - 0.2 gives 14.0. At 4.9 the
// target 5 is less than one step away, so it does not move.
TEST_P(CannonWrap, StaysWithinTheRing) {
    const CannonCase& c = GetParam();
    game.shotSpeed = 0.05;  // D = 0.2
    game.cannonTarget = 5;
    game.cannonPos = c.pos;
    game.cannonForward = c.forward;
    game.update();
    EXPECT_NEAR(game.cannonPos, c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Update, CannonWrap,
                         ::testing::Values(CannonCase{13.9, 1, 0.0}, CannonCase{0.1, 0, 14.0},
                                           CannonCase{2.0, 1, 2.2}, CannonCase{2.0, 0, 1.8},
                                           // Within D of the target: it turns and stays.
                                           CannonCase{4.9, 1, 4.9}, CannonCase{5.1, 0, 5.1}));

TEST_F(Playing, CannonTurnsAtTheTargetWhicheverSideItLies) {
    game.shotSpeed = 0.05;
    game.cannonPos = 5.0;
    game.cannonTarget = 5.0;
    game.cannonForward = 0;
    game.update();
    EXPECT_EQ(game.cannonForward, 1);
    EXPECT_LE(game.cannonTarget, 12.0);
}

struct FireCase {
    double cannonPos;
    bool fires;
    float lane;
};

class Firing : public Playing, public ::testing::WithParamInterface<FireCase> {};

TEST_P(Firing, OnlyNearAWholeLane) {
    const FireCase& c = GetParam();
    game.fireCooldown = 0;
    game.cannonPos = c.cannonPos;
    game.cannonTarget = c.cannonPos;  // reached: the cannon stays where it is
    const FrameEvents events = game.update();
    if (!c.fires) {
        EXPECT_TRUE(game.shots.empty());
        // The cooldown keeps falling while the cannon is between lanes, so the shot remains due
        // and is not put off by another interval.
        EXPECT_EQ(game.fireCooldown, -1);
        return;
    }
    ASSERT_EQ(game.shots.size(), 1u);
    EXPECT_EQ(game.shots.front().lane, c.lane);
    EXPECT_EQ(game.shots.front().depth, 0.5f);
    // The new cooldown is the start value of fireInterval.
    EXPECT_EQ(game.fireCooldown, 20);
    EXPECT_EQ(game.shotsThisLevel, 1);
    ASSERT_EQ(events.cues.size(), 1u);
    EXPECT_EQ(events.cues[0].effect, SoundEffect::Fire);
}

INSTANTIATE_TEST_SUITE_P(Update, Firing,
                         ::testing::Values(FireCase{3.0, true, 3}, FireCase{3.19, true, 3},
                                           FireCase{3.5, false, 0}, FireCase{3.21, false, 0},
                                           FireCase{3.79, false, 0}, FireCase{3.81, true, 4},
                                           FireCase{13.8, true, 0}, FireCase{14.0, true, 0},
                                           FireCase{0.1, true, 0}));

TEST_F(Playing, CooldownOfNFiresNPlusOneFramesLater) {
    game.fireCooldown = 20;
    for (int frame = 1; frame <= 20; ++frame) {
        // Both are set again before each update, because arriving at the target draws a new one
        // and the cannon would then drift off the lane.
        game.cannonPos = game.cannonTarget = 3.0;  // hold the cannon on a lane
        game.update();
        EXPECT_TRUE(game.shots.empty()) << frame;
    }
    game.cannonPos = game.cannonTarget = 3.0;
    // Twenty frames brought the cooldown from 20 to 0. A shot needs it to be 0 when the frame
    // begins, so it comes on the 21st.
    game.update();
    EXPECT_EQ(game.shots.size(), 1u);
}

TEST_F(Playing, TwentyFirstShotRaisesTheLevel) {
    game.shotsThisLevel = 20;
    game.fireCooldown = 0;
    game.update();
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.shotsThisLevel, 0);
    // The level change sets its own pause of 50 in place of the usual 20 after a shot.
    EXPECT_EQ(game.fireCooldown, 50);
    EXPECT_EQ(game.shots.size(), 1u);  // appended before the level changed
    EXPECT_NE(game.lanePattern, 5);    // levelUp chose a pattern
}

TEST_F(Playing, ShotFiredAtTheWrapTravelsLaneZeroAndIsCaught) {
    game.fireCooldown = 0;
    game.cannonPos = 13.9;
    game.cannonTarget = 13.9;
    game.playerLane = 0;
    game.update();
    ASSERT_EQ(game.shots.size(), 1u);
    // No lane has this number, so the cannon cannot arrive and draw a new target.
    game.cannonTarget = 100;  // keep it moving, out of the way
    game.fireCooldown = 1000;
    int frames = 0;
    // The shot starts at depth 0.5 and gains 0.05 per frame, so it enters the last segment after
    // about 70 frames. The cap of 200 stops the loop if it is never caught.
    while (!game.shots.empty() && frames < 200) {
        game.update();
        ++frames;
    }
    EXPECT_EQ(game.score, 10);
    EXPECT_EQ(game.combo, 1);
}

TEST_F(Playing, LevelUpKeepsShotsLanesAndCannon) {
    game.level = 4;
    game.shots.push_back({2.5f, 13.0f});
    game.playerLane = 13;
    game.shotsThisLevel = 20;
    game.fireCooldown = 0;
    game.update();
    EXPECT_EQ(game.level, 5);
    EXPECT_EQ(game.laneCount, 15);
    EXPECT_EQ(game.ringCount, 6);
    EXPECT_EQ(game.playerLane, 13);
    EXPECT_EQ(game.cannonPos, 3.0);
    // The old shot has moved by its normal step and is not rescaled to the sixth ring. It is still
    // at the front, as the new shot goes to the end of the list.
    EXPECT_FLOAT_EQ(game.shots.front().depth, 2.55f);
    EXPECT_EQ(game.shots.front().lane, 13.0f);
}

TEST_F(Playing, RotationAndBreathingFollowTheLevel) {
    game.rotationSpeed = 2.0;
    game.level = 21;
    game.update();
    EXPECT_DOUBLE_EQ(game.rotation, 2.0);
    game.level = 22;
    game.update();
    game.update();
    // Level 21 adds the speed and level 22 subtracts it: from 2.0 the two frames lead to 0.0 and
    // then to -2.0.
    EXPECT_DOUBLE_EQ(game.rotation, -2.0);
    EXPECT_EQ(game.breathPhase, 0);

    game.level = 31;
    game.update();
    EXPECT_EQ(game.breathPhase, 1);
    // The target radius follows 50 + 20 * cos of the phase in degrees. Phase 1 gives 69.997, and
    // 179 more frames reach phase 180 with exactly 30.
    EXPECT_NEAR(game.innerRadiusTarget, 70.0, 0.01);
    for (int i = 0; i < 179; ++i) game.update();
    EXPECT_NEAR(game.innerRadiusTarget, 30.0, 1e-9);
}

// Every random number of a frame in its order: a catch, a turn, a shot.
TEST_F(Playing, RandomDrawsInOrderCatchTurnFire) {
    game.playerLane = 0;
    game.shots.push_back({4.5f, 0.0f});
    game.fireCooldown = 0;
    game.cannonPos = 6.0;
    // The cannon is at its target and on a whole lane, so within one frame it both turns and
    // fires.
    game.cannonTarget = 6.0;

    RandomGenerator reference(99);
    const int catchDraw = reference.next();
    const int turnDraw = reference.next();
    const int fireDraw = reference.next();
    const int after = reference.next();

    game.random.reseed(99);
    const FrameEvents events = game.update();
    ASSERT_EQ(events.cues.size(), 2u);
    EXPECT_EQ(events.cues[0].effect, SoundEffect::Catch);
    // The last three digits of the draw set the pitch, from 0.8 up to 1.799 for a catch and from
    // 0.5 up to 1.499 for a shot. A draw of 1250 would give 1.05 here and 0.75 for the shot.
    EXPECT_FLOAT_EQ(events.cues[0].pitch, 1 + (catchDraw % 1000 - 200) / 1000.0);
    EXPECT_EQ(game.cannonTarget, turnDraw % 13);
    EXPECT_EQ(events.cues[1].effect, SoundEffect::Fire);
    EXPECT_FLOAT_EQ(events.cues[1].pitch, 1 + (fireDraw % 1000 - 500) / 1000.0);
    // Matching the fourth reference number proves that the frame took exactly three draws. One
    // more or fewer would shift the rest of a replayed game.
    EXPECT_EQ(game.random.next(), after);
}

TEST(Replay, SameSeedSameGame) {
    auto play = [](unsigned seed) {
        Game game;
        game.random.reseed(seed);
        game.reset();
        unsigned long sum = 0;
        runFrames(game, 3000, [](Game& g, long frame) {
            if (frame == 5) g.pressSpace();
            if (frame % 7 == 0) g.pressRight();
            if (frame % 11 == 0) g.moveWheel(-3);
        }, [&sum](const Game& g, const FrameEvents&, long) { sum = sum * 31 + g.score + g.playerLane; });
        return sum;
    };
    EXPECT_EQ(play(3), play(3));
}

TEST_F(Playing, ScoreStopsAtItsTopInsteadOfWrapping) {
    game.playerLane = 0;
    game.combo = 65527;
    // This is 32812 short of the largest int. By the rule of 10 plus the combo the catch is worth
    // 65537, which would go past it.
    game.score = 2147450835;
    game.shots.push_back({4.5f, 0.0f});
    game.update();
    EXPECT_EQ(game.score, 2147483647);
    EXPECT_EQ(game.combo, 65528);
    // The second catch starts from the top value itself, which must hold as well.
    game.shots.push_back({4.5f, 0.0f});
    game.update();
    EXPECT_EQ(game.score, 2147483647);
}
