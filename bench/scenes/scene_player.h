#pragma once

#include "core/game.h"
#include "view/display_list.h"

// The frames the benchmarks time, compiled natively and to WebAssembly alike.
// The numbers are the ones the WebAssembly's export takes.
enum class TimedScene { Title = 0, Worst = 1 };

// Plays one scene frame after frame: each frame the rules, then the picture
// composed for the game's 800 x 600 window. The worst scene is set up again
// every kWorstStateUpdates frames, so that every frame is the worst one.
class ScenePlayer {
public:
    explicit ScenePlayer(TimedScene scene);
    ScenePlayer(const ScenePlayer&) = delete;
    ScenePlayer& operator=(const ScenePlayer&) = delete;

    void playFrame();

    // Whether every frame so far showed the scene it was asked for.
    [[nodiscard]] bool heldItsScene() const { return held_; }
    [[nodiscard]] const DisplayList& picture() const { return list_; }

private:
    void setUp();

    TimedScene scene_;
    Game game_;
    DisplayList list_;
    int updates_ = 0;
    bool held_ = true;
};
