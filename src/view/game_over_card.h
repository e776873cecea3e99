#pragma once

#include <optional>

#include "core/frame_events.h"
#include "core/game.h"
#include "view/display_list.h"

// What a game that ended had reached, as the title shows it after.
struct EndedGame {
    int score = 0;
    int level = 0;
    bool newBest = false;  // the page's stored best passed by it (the page alone keeps one)
    bool quit = false;     // a replay that ends where its player quit, not lost
};

// The game that has just ended, kept by the platform beside the game and
// fed from each frame's events: no part of the rules' state, so the state
// and its digest at every frame are those of a game shown without it.
// Shown from the game over until play starts again.
class GameOverCard {
  public:
    // After each frame's rules. `newBest`: whether the game that ended at
    // this frame's game over passed the best kept before it.
    void follow(const Game& game, const FrameEvents& events, bool newBest = false);
    // A replay at its end: what its game reached, lost or quit.
    void show(const EndedGame& ended) { shown_ = ended; }
    void hide() { shown_.reset(); }
    [[nodiscard]] const std::optional<EndedGame>& shown() const { return shown_; }

  private:
    std::optional<EndedGame> shown_;
};

// The card's lines, each centred, ending two cells above the middle line
// where the title says how to start (below the title's name at the top): "game over" (or "game
// quit"), "score N", "level N", and "new best !" in yellow where it is one.
// The colours are fixed: it draws no random number.
void drawGameOverCard(const EndedGame& ended, unsigned width, unsigned height, DisplayList& list);

// The top of the card's first line, and the step from line to line, in a
// picture of the given height.
[[nodiscard]] long long gameOverCardTop(unsigned height);
inline constexpr long long kGameOverLineStep = 25;
inline constexpr int kGameOverLines = 4;
