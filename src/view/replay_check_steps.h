#pragma once

#include <cstdint>

#include "core/game.h"
#include "core/replay.h"
#include "view/display_list.h"
#include "view/replay_check.h"

// A replay checked a slice of frames at a time, as checkReplay checks it
// whole: a page runs on one thread, and a replay of many hours takes many
// seconds to play through, which the page must spend answering its player
// between slices rather than frozen.
class ReplayCheckSteps {
  public:
    explicit ReplayCheckSteps(Replay replay);
    // The run refers to the replay and the game held here.
    ReplayCheckSteps(const ReplayCheckSteps&) = delete;
    ReplayCheckSteps& operator=(const ReplayCheckSteps&) = delete;

    // Plays up to `frames` more frames, handing each to `watch`. Returns
    // whether the check is over.
    bool advance(std::uint64_t frames, const ReplayFrameWatcher& watch = {});

    [[nodiscard]] bool over() const { return over_; }
    [[nodiscard]] std::uint64_t framesPlayed() const { return framesPlayed_; }
    [[nodiscard]] const Replay& replay() const { return replay_; }
    // Complete once it is over.
    [[nodiscard]] ReplayCheck outcome() const { return run_.outcome(game_); }

  private:
    Replay replay_;
    Game game_;
    DisplayList picture_;
    ReplayRun run_;
    std::uint64_t framesPlayed_ = 0;
    bool over_ = false;
};
