#pragma once

#include <cstdint>
#include <functional>

#include "core/frame_events.h"
#include "core/game.h"
#include "core/replay.h"
#include "view/display_list.h"
#include "view/replay_check.h"
#include "view/replay_controls.h"

// A replay being watched: played at the game's pace as the watcher's
// controls allow, each frame's picture composed as in play with the word
// "replay" over it. The platform shows the picture and plays the sounds.
class ReplayWatch {
public:
    // Sets the game at the replay's start; `replay` must outlive the watch.
    ReplayWatch(const Replay& replay, Game& game, unsigned width, unsigned height,
                DisplayList& picture);

    ReplayControls controls;

    // Every frame has been played, or the replay could not go on.
    [[nodiscard]] bool over() const { return run_.over(); }
    [[nodiscard]] std::uint64_t framesPlayed() const { return run_.framesPlayed(); }
    [[nodiscard]] ReplayCheck outcome(const Game& game) const { return run_.outcome(game); }

    // What a frame asked of the world outside the rules: its sounds, the
    // music starting over at a game over.
    using Heard = std::function<void(const FrameEvents&)>;

    // One frame's time: the frames the controls allow (none while paused,
    // four when fast), every one of them composed into `picture`, shown or
    // not, since the picture draws random numbers too. Returns how many.
    int playTick(Game& game, unsigned width, unsigned height, DisplayList& picture,
                 const Heard& heard);

private:
    ReplayRun run_;
};
