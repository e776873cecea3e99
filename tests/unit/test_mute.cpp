#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/game.h"
#include "core/headless.h"
#include "game_fixture.h"
#include "game_state.h"

namespace {

// What a run of frames asked of the world outside the rules.
struct Heard {
    int fire = 0;
    int caught = 0;
    int gameOvers = 0;
};

// A game played from a seed for `frames` frames by a player who catches the
// shots at first and then gives up, so that it fires, catches and is lost.
// Returns what it asked for; `next` gets the next random number after.
Heard play(Game& game, bool muted, long frames, int& next) {
    game.random.reseed(4321);
    game.reset();
    if (muted) game.pressMute();
    Heard heard;
    runFrames(
        game, frames,
        [](Game& g, long frame) {
            if (frame == 0) g.pressSpace();
            if (frame > 1500) return;
            const auto nearest =
                std::max_element(g.shots.begin(), g.shots.end(),
                                 [](const Shot& a, const Shot& b) { return a.depth < b.depth; });
            if (nearest != g.shots.end()) g.playerLane = static_cast<int>(nearest->lane);
        },
        [&](const Game&, const FrameEvents& events, long) {
            for (const SoundCue& cue : events.cues) {
                ++(cue.effect == SoundEffect::Fire ? heard.fire : heard.caught);
            }
            heard.gameOvers += events.gameOver ? 1 : 0;
        });
    next = game.random.next();
    return heard;
}

TEST(Mute, AMutedGameAsksForNoSoundButPlaysTheSameFramesAsItsTwin) {
    constexpr long kFrames = 6000;
    Game loud;
    int loudNext = 0;
    const Heard loudHeard = play(loud, false, kFrames, loudNext);
    ASSERT_GT(loudHeard.fire, 0);
    ASSERT_GT(loudHeard.caught, 0);
    ASSERT_GE(loudHeard.gameOvers, 1) << "the run should reach a game over";

    Game muted;
    int mutedNext = 0;
    const Heard mutedHeard = play(muted, true, kFrames, mutedNext);
    EXPECT_EQ(mutedHeard.fire, 0);
    EXPECT_EQ(mutedHeard.caught, 0);
    // The platform starts the new game's music at a game over, sound or not.
    EXPECT_EQ(mutedHeard.gameOvers, loudHeard.gameOvers);
    EXPECT_EQ(everything(muted), everything(loud));
    EXPECT_EQ(mutedNext, loudNext) << "the muted game drew other random numbers";
    EXPECT_TRUE(muted.muted) << "a game over turned the sound back on";
}

TEST_F(NewGame, MuteSurvivesANewGame) {
    startPlaying();
    game.pressMute();
    game.reset();
    EXPECT_TRUE(game.muted);
    game.pressMute();
    game.reset();
    EXPECT_FALSE(game.muted);
}

TEST_F(NewGame, SoundBackOnGivesCuesAgain) {
    startPlaying();
    game.pressMute();
    int fire = 0;
    const auto countFire = [&](const Game&, const FrameEvents& events, long) {
        fire += static_cast<int>(
            std::count_if(events.cues.begin(), events.cues.end(),
                          [](const SoundCue& cue) { return cue.effect == SoundEffect::Fire; }));
    };
    runFrames(game, 400, {}, countFire);
    ASSERT_GT(game.shotsThisLevel, 0) << "the cannon should have fired";
    EXPECT_EQ(fire, 0);
    game.pressMute();
    EXPECT_FALSE(game.muted);
    runFrames(game, 400, {}, countFire);
    EXPECT_GT(fire, 0);
}

TEST_F(NewGame, MuteWorksOnTheTitleAndWhilePausedAndMovesNothing) {
    const auto before = everything(game);
    game.pressMute();
    EXPECT_TRUE(game.muted);
    EXPECT_EQ(everything(game), before);
    startPlaying();
    game.pressPause();
    game.pressMute();
    EXPECT_FALSE(game.muted);
    EXPECT_TRUE(game.paused) << "the sound switch resumed play";
}

}  // namespace
