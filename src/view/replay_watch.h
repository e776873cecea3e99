#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/frame_events.h"
#include "core/game.h"
#include "core/replay.h"
#include "view/display_list.h"
#include "view/game_over_card.h"
#include "view/replay_check.h"
#include "view/replay_controls.h"

// A replay being watched: played at the game's pace as the watcher's
// controls allow, each frame's picture composed as in play with the word
// "replay" over it, "x4" while fast and a line along the bottom as long as
// the part played. The title's frames before its last second are played
// too, as fast as they go, and none of them is shown: the watcher sees the
// game, and the replay's game is the recorded one to the last frame. The
// platform shows the picture and plays the sounds.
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
    // The first frame whose picture is shown: the title's last second before
    // play began, or the replay's first frame where its title is shorter.
    [[nodiscard]] std::uint64_t firstShownFrame() const { return firstShown_; }

    // What a frame asked of the world outside the rules: its sounds, the
    // music starting over at a game over.
    using Heard = std::function<void(const FrameEvents&)>;

    // One tick: the title frames not shown, up to kHiddenPerTick of them,
    // then the frames the controls allow (none while paused, four when
    // fast), every one of them composed, since the picture draws random
    // numbers too; the last shown goes into `picture`. At a game over that
    // ends the replay, `picture` keeps the last picture of play: the title
    // that the game over brings back is composed aside. Returns how many
    // frames were shown.
    int playTick(Game& game, unsigned width, unsigned height, DisplayList& picture,
                 const Heard& heard);

    // Once the replay is over, what its game reached: lost, or quit where
    // its player left it in play. None where it never left the title.
    [[nodiscard]] std::optional<EndedGame> endedGame(const Game& game) const;

    // Drawn over the held picture once the replay is over: the card of the
    // game it played (its score and level, lost or quit) and the whole line
    // of progress. Draws no random number.
    void composeEnd(const Game& game, unsigned width, unsigned height, DisplayList& overlay) const;

    // Title frames played unseen in one tick: as many as the page checks of
    // a replay at a time, a few tens of milliseconds, so that however long
    // the title it never freezes the page (the desktop plays such ticks one
    // after another, without waiting).
    static constexpr std::uint64_t kHiddenPerTick = 2000;

private:
    void playFrame(Game& game, unsigned width, unsigned height, DisplayList& picture,
                   const Heard& heard);

    const Replay& replay_;
    ReplayRun run_;
    std::uint64_t firstShown_ = 0;
    DisplayList aside_;  // the picture of a frame that is not shown
    GameOverCard card_;
};

// The frame at which the replay's play begins (its start input), or its
// frame count where it never leaves the title.
[[nodiscard]] std::uint64_t playStartFrame(const Replay& replay);

// Draws, over a replay's frame, "x4" above the word "replay" while it plays
// four times as fast, and the progress line: one pixel high, two above the
// bottom, from the left edge for `played` / `total` of the width. Draws no
// random number.
void drawReplayProgress(std::uint64_t played, std::uint64_t total, bool fast, unsigned width,
                        unsigned height, DisplayList& list);
