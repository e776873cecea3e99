#pragma once

#include <string>

#include "picture/display_list_file.h"

// The seeded games whose frames both renderers draw: the title screen, and a
// late level with light trails, turning and breathing (as the showcase plays
// it: started at level 40 with a player who never misses).
//
// recordScene plays the scene's warm-up without keeping it, then keeps the
// display lists of `frames` consecutive frames. False for an unknown name.
[[nodiscard]] bool recordScene(const std::string& name, int frames, RecordedFrames& recorded);

// The scene names, for the usage line.
[[nodiscard]] std::string sceneNames();
