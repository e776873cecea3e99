#pragma once

#include <functional>

#include "core/game.h"

// Plays frames without a window, in the frame loop's order: input, the rules,
// then what follows the drawing. The script gives each frame's input; the
// observer sees the state and the frame's events after the rules ran.
using FrameScript = std::function<void(Game&, long frame)>;
using FrameObserver = std::function<void(const Game&, const FrameEvents&, long frame)>;

void runFrames(Game& game, long frames, const FrameScript& script = {},
               const FrameObserver& observer = {});
