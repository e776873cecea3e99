#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/replay.h"
#include "view/display_list.h"

// How a scripted player steers: the arrow keys (a lane a press), the wheel
// (several lanes a notch's turn) or a drag of the pointer round the tunnel.
enum class Steering { Keys, Wheel, Drag };

// A game played by a script instead of a player: from a seed, title frames
// first, then play, following the deepest shot until it gives up.
struct ScriptedGame {
    std::uint32_t seed;
    Steering steering;
    long titleFrames;   // frames on the title before play starts
    long giveUpAt;      // from this frame of play on, the player lets every shot by
    long frames;        // frames of the session in all
    int missEvery;      // every so many frames the player looks away for a moment (0: never)
};

[[nodiscard]] std::string describe(const ScriptedGame& game);

// The input of one frame, before its rules, as a player's events would give
// it; `frame` counts from the reset that began the game.
void steerScripted(Game& game, const ScriptedGame& script, long frame);

// Plays one scripted session as the platforms do (input, rules, picture at
// 800 x 600 with the card of the game lost on the title, the frame's end),
// handing the state and picture of each frame
// to `watch`, and each game that ends, recorded, to `ended`. After a game
// over the script plays the next game the same way; at the script's last
// frame the player quits.
using FrameWatch = std::function<void(const Game&, const DisplayList&, long frame)>;
using GameEnded = std::function<void(const Replay&)>;
void playScripted(const ScriptedGame& script, const FrameWatch& watch = {},
                  const GameEnded& ended = {});
