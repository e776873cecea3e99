#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/random_generator.h"
#include "core/replay_format.h"
#include "core/replay_inputs.h"
#include "core/replay_recorder.h"
#include "core/state_digest.h"
#include "support/scripted_games.h"
#include "view/frame.h"
#include "view/replay_check.h"
#include "view/replay_check_steps.h"

namespace {

// Jumping ahead lands where drawing one number at a time does, on either
// side of the distance below which it walks.
TEST(RandomDiscard, LandsWhereDrawingOneByOneDoes) {
    for (std::uint32_t seed : {1u, 77u, 4294967295u}) {
        for (std::uint64_t count : {0ull, 1ull, 30ull, 31ull, 4096ull, 4097ull, 123457ull}) {
            RandomGenerator walked(seed), jumped(seed);
            walked.next();
            jumped.next();
            for (std::uint64_t i = 0; i < count; ++i) walked.next();
            jumped.discard(count);
            EXPECT_EQ(jumped.drawn(), walked.drawn());
            for (int i = 0; i < 40; ++i) {
                ASSERT_EQ(jumped.next(), walked.next())
                    << "seed " << seed << ", " << count << " discarded, draw " << i;
            }
        }
    }
}


// Sessions on each kind of steering, some going on after a game over, some
// quitting in play: each game played back from its replay is the same game
// at every frame, and reaches its own digest.
TEST(ReplayRecording, PlaysBackTheSameStateAtEveryFrame) {
    const ScriptedGame scripts[] = {
        {7, Steering::Keys, 40, 3000, 4000, 0},
        {8, Steering::Drag, 10, 1500, 6000, 0},
        {9, Steering::Wheel, 0, 800, 2000, 17},
    };
    for (const ScriptedGame& script : scripts) {
        std::vector<std::uint64_t> played;  // the state after each frame's rules
        std::vector<Replay> games;
        std::vector<std::size_t> firstFrames{0};
        playScripted(
            script, [&](const Game& game, const DisplayList&, long) { played.push_back(stateDigest(game)); },
            [&](const Replay& replay) {
                games.push_back(replay);
                firstFrames.push_back(played.size());
            });
        ASSERT_GE(games.size(), 2u) << describe(script) << ": no game over";
        for (std::size_t g = 0; g < games.size(); ++g) {
            const Replay& replay = games[g];
            EXPECT_EQ(replay.start, g == 0 ? ReplayStart::AtLaunch : ReplayStart::AtGameOver);
            std::uint64_t firstDifference = replay.frameCount;
            const ReplayCheck check =
                checkReplay(replay, [&](const Game& game, const DisplayList&, std::uint64_t frame) {
                    if (firstDifference == replay.frameCount &&
                        stateDigest(game) != played[firstFrames[g] + frame]) {
                        firstDifference = frame;
                    }
                });
            EXPECT_EQ(firstDifference, replay.frameCount)
                << describe(script) << ", game " << g << ": differs from frame " << firstDifference;
            EXPECT_TRUE(check.reachesDigest) << describe(script) << ", game " << g << ": " << check.error;
            EXPECT_EQ(check.framesPlayed, replay.frameCount);
            EXPECT_EQ(check.finalScore, replay.finalScore);
        }
        EXPECT_EQ(games.back().end, ReplayEnd::Quit) << describe(script);
    }
}

// The page keeps the game it is left in, mid-play, and goes on recording:
// the game kept then and the game recorded to its end both play back, and
// the second is what it would have been had nothing been kept.
TEST(ReplayRecording, KeepingAGameMidPlayLeavesTheRecordingAsItWas) {
    const ScriptedGame script{11, Steering::Keys, 20, 1000000, 1200, 0};
    auto record = [&](bool keepMidway, Replay& midway) {
        Game game;
        ReplayRecorder recorder;
        recorder.launch(game, script.seed);
        DisplayList picture;
        for (long frame = 0; frame < script.frames; ++frame) {
            steerScripted(game, script, frame);
            recorder.beforeRules(game);
            const FrameEvents events = game.update();
            EXPECT_FALSE(recorder.afterRules(game, events));
            composeFrame(game, game.random, 800, 600, picture);
            game.finishFrame();
            if (keepMidway && frame == 601) midway = recorder.quit(game);
        }
        return writeReplay(recorder.quit(game));
    };
    Replay midway, unused;
    const std::vector<std::uint8_t> kept = record(true, midway);
    EXPECT_EQ(kept, record(false, unused));
    EXPECT_EQ(midway.frameCount, 602u);
    EXPECT_TRUE(checkReplay(midway).reachesDigest);
    Replay whole;
    std::string error;
    ASSERT_TRUE(readReplay(kept.data(), kept.size(), whole, error)) << error;
    EXPECT_TRUE(checkReplay(whole).reachesDigest);
}

// A replay checked in slices of any size is checked as one whole pass is:
// the same frames seen, the same outcome, for a game that verifies and for
// one whose digest was changed.
TEST(ReplayCheckSlices, CheckAsOneWholePassDoes) {
    Replay replay;
    playScripted({21, Steering::Drag, 15, 1000000, 900, 0}, {},
                 [&](const Replay& ended) { replay = ended; });
    Replay damaged = replay;
    damaged.digest ^= 1;
    for (const Replay& r : {replay, damaged}) {
        std::vector<std::uint64_t> whole;
        const ReplayCheck expected = checkReplay(
            r, [&](const Game& game, const DisplayList&, std::uint64_t) { whole.push_back(stateDigest(game)); });
        for (std::uint64_t slice : {1ull, 7ull, 899ull, 2000ull}) {
            ReplayCheckSteps steps(r);
            std::vector<std::uint64_t> sliced;
            long slices = 0;
            while (!steps.advance(slice, [&](const Game& game, const DisplayList&, std::uint64_t frame) {
                EXPECT_EQ(frame, sliced.size());
                sliced.push_back(stateDigest(game));
            })) {
                ++slices;
            }
            const ReplayCheck check = steps.outcome();
            EXPECT_EQ(sliced, whole) << "slices of " << slice;
            EXPECT_EQ(slices, static_cast<long>(r.frameCount / slice)) << "slices of " << slice;
            EXPECT_EQ(check.reachesDigest, expected.reachesDigest) << "slices of " << slice;
            EXPECT_EQ(check.error, expected.error) << "slices of " << slice;
            EXPECT_EQ(check.framesPlayed, expected.framesPlayed) << "slices of " << slice;
        }
    }
}

// Bytes a minute of play takes, the header and end included.
double bytesPerMinute(const Replay& replay) {
    const double minutes = static_cast<double>(replay.frameCount) / (kFramesPerSecond * 60);
    return static_cast<double>(writeReplay(replay).size()) / minutes;
}

// Ten minutes on the keys and the wheel, as the scripted players follow the
// shots: at late levels they move every few frames.
TEST(ReplaySize, KeysAndWheelStayUnderFiveHundredBytesAMinute) {
    for (Steering steering : {Steering::Keys, Steering::Wheel}) {
        const ScriptedGame script{1766016000u, steering, 30, 1000000, 12000, 0};
        Replay replay;
        playScripted(script, {}, [&](const Replay& ended) { replay = ended; });
        ASSERT_EQ(replay.frameCount, 12000u) << describe(script) << ": lost before ten minutes";
        EXPECT_LE(bytesPerMinute(replay), 500.0) << describe(script);
    }
}

// The most a drag can cost: the lane moved in every frame of play.
TEST(ReplaySize, ADragMovingEveryFrameStaysUnderTwoKilobytesAMinute) {
    Game game;
    ReplayRecorder recorder;
    recorder.launch(game, 5);
    game.pressMouseButton();
    for (long frame = 0; frame < 2400; ++frame) {
        if (frame > 0) game.playerLane = (game.playerLane + 1 + frame % 3) % game.laneCount;
        recorder.beforeRules(game);
        const FrameEvents events = game.update();
        ASSERT_FALSE(recorder.afterRules(game, events)) << "lost at frame " << frame;
        game.finishFrame();
        game.shield = 1;  // never lost: every frame is a frame of play
        game.lives = 5;
    }
    EXPECT_LE(bytesPerMinute(recorder.quit(game)), 2048.0);
}

}  // namespace
