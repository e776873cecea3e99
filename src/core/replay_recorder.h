#pragma once

#include <cstdint>
#include <optional>

#include "core/frame_events.h"
#include "core/game.h"
#include "core/replay.h"
#include "core/replay_inputs.h"
#include "core/state_digest.h"

// Records every game of a session as it is played: the platform tells it
// where each frame's rules run, and it hands over each game that ends.
class ReplayRecorder {
public:
    ReplayRecorder() = default;
    // The input's writer points into the replay being recorded.
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // The session's game has just been seeded with `seed` and reset.
    void begin(const Game& game, std::uint32_t seed);
    // Launches a recorded session: the game's generator seeded with `seed`,
    // the game reset and its recording begun, where every replay that
    // starts at launch begins.
    void launch(Game& game, std::uint32_t seed);

    // Before a frame's rules: what the player's input made of the game since
    // the frame before.
    void beforeRules(const Game& game);

    // After a frame's rules. At a game over, returns the game that ended and
    // begins recording the one that the game over's reset began.
    [[nodiscard]] std::optional<Replay> afterRules(const Game& game, const FrameEvents& events);

    // The player quit: the game as far as it went. Recording goes on as
    // before, so the page can also keep a game it is leaving mid-play.
    [[nodiscard]] Replay quit(const Game& game) const;

private:
    void startGame(const Game& game, ReplayStart start);
    [[nodiscard]] Replay finish(ReplayEnd end, int score, int level) const;

    std::uint32_t seed_ = 0;
    Replay replay_;
    std::optional<ReplayInputWriter> writer_;
    Digest chain_;
    bool lastStarted_ = false;
    int lastLane_ = 0;
};
