#pragma once

// A watcher's controls over a replay: pause, four times as fast and back.
class ReplayControls {
public:
    void togglePause() { paused_ = !paused_; }
    void toggleFast() { fast_ = !fast_; }
    [[nodiscard]] bool paused() const { return paused_; }
    [[nodiscard]] bool fast() const { return fast_; }

    // Frames of the replay to play in one frame's time of the game's pace.
    [[nodiscard]] int framesPerTick() const { return paused_ ? 0 : fast_ ? kFast : 1; }

    static constexpr int kFast = 4;

private:
    bool paused_ = false;
    bool fast_ = false;
};
