#pragma once

#include <vector>

enum class SoundEffect { Fire, Catch };

// A sound that the frame's rules asked for; the platform plays it.
struct SoundCue {
    SoundEffect effect;
    float pitch;
};

// What one frame's update asks of the world outside the rules.
struct FrameEvents {
    std::vector<SoundCue> cues;  // in the order the rules asked for them
    bool gameOver = false;       // the last life was lost and the game was reset
    // At a game over, what the game that ended had reached.
    int finalScore = 0;
    int finalLevel = 0;
};
