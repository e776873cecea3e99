#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/game.h"
#include "core/replay.h"
#include "core/replay_inputs.h"
#include "core/state_digest.h"
#include "view/display_list.h"

// What playing a replay through gave.
struct ReplayCheck {
    bool playable = false;  // every frame's input was one the game could take
    std::string error;      // why not, or why the replay does not reach its digest
    std::uint64_t framesPlayed = 0;
    std::uint32_t finalScore = 0;
    std::uint32_t finalLevel = 0;
    bool reachesDigest = false;  // ends as recorded: the same end, score, level and digest
};

// A replay played frame by frame, where the platform runs each frame's rules
// and draws its picture: the checker below, and a player watching.
class ReplayRun {
public:
    // Sets the game where the replay begins; after a game over that frame's
    // picture is drawn into `list` and the frame ends, as it did when it was
    // played.
    ReplayRun(const Replay& replay, Game& game, unsigned width, unsigned height,
              DisplayList& list);

    // Whether every frame has been played, or the replay could not go on.
    [[nodiscard]] bool over() const { return check_.framesPlayed == replay_.frameCount || failed_; }
    [[nodiscard]] std::uint64_t framesPlayed() const { return check_.framesPlayed; }

    // Before a frame's rules: its recorded input. Returns false, and plays no
    // frame, once the replay is over or asks for what the game cannot do.
    [[nodiscard]] bool feed(Game& game);

    // After the frame's rules.
    void afterRules(const Game& game, const FrameEvents& events);

    // What the replay gave; complete once it is over.
    [[nodiscard]] ReplayCheck outcome(const Game& game) const;

private:
    const Replay& replay_;
    ReplayInputReader inputs_;
    Digest chain_;
    ReplayCheck check_;
    bool gameOver_ = false;
    bool failed_ = false;
};

// After each frame: the state after its rules, and its picture.
using ReplayFrameWatcher =
    std::function<void(const Game& game, const DisplayList& picture, std::uint64_t frame)>;

// Plays a replay headless, the picture composed at 800 x 600 as in play,
// since the picture draws random numbers too.
[[nodiscard]] ReplayCheck checkReplay(const Replay& replay, const ReplayFrameWatcher& watch = {});
