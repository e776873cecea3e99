#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/random_generator.h"
#include "core/replay_format.h"
#include "core/replay_inputs.h"
#include "support/scripted_games.h"
#include "view/replay_check.h"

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


TEST(ReplayRecording, PlaysBackToItsOwnDigest) {
    const ScriptedGame scripts[] = {
        {7, Steering::Keys, 40, 3000, 4000, 0},
        {8, Steering::Drag, 10, 1500, 6000, 0},
        {9, Steering::Wheel, 0, 800, 2000, 17},
    };
    for (const ScriptedGame& script : scripts) {
        std::vector<std::uint64_t> played;
        std::vector<Replay> games;
        playScripted(script, {}, [&](const Replay& replay) { games.push_back(replay); });
        ASSERT_FALSE(games.empty());
        for (const Replay& replay : games) {
            const ReplayCheck check = checkReplay(replay);
            EXPECT_TRUE(check.playable) << describe(script) << ": " << check.error;
            EXPECT_TRUE(check.reachesDigest) << describe(script) << ": " << check.error;
            EXPECT_EQ(check.framesPlayed, replay.frameCount);
            EXPECT_EQ(check.finalScore, replay.finalScore);
        }
    }
}

}  // namespace
