// The rules and the picture of one frame, compiled to WebAssembly for the page
// that times them (scene_frames.html), as the native benchmark times them.
#include <emscripten/emscripten.h>

#include <memory>

#include "scenes/scene_player.h"

namespace {

std::unique_ptr<ScenePlayer> players[2];

}  // namespace

extern "C" {

// Plays `frames` frames of scene 0 (the title) or 1 (the worst frame) and
// returns the lines of the last one, or -1 once the scene has not held.
EMSCRIPTEN_KEEPALIVE int play_scene_frames(int scene, int frames) {
    if (scene < 0 || scene > 1) return -1;
    std::unique_ptr<ScenePlayer>& player = players[scene];
    if (!player) player = std::make_unique<ScenePlayer>(static_cast<TimedScene>(scene));
    for (int i = 0; i < frames; ++i) player->playFrame();
    return player->heldItsScene() ? static_cast<int>(player->picture().lineCount()) : -1;
}

}  // extern "C"
