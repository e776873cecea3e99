/*
 * Plays a seeded game without a window and keeps what it would have drawn. recordScene looks the
 * scene up in kScenes, seeds and resets a Game, then steps it frame by frame, keeping lists once
 * the warm-up is over. The scene table also supplies the names that sceneNames joins with "|".
 */
#include "picture/recorded_scenes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/game.h"
#include "scenes/game_scenes.h"
#include "view/frame.h"

namespace {

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

struct Scene {
    const char* name;
    unsigned seed;
    // Frames played before the recording, so that the tunnel has moved.
    int warmUp;
    // Either function may be empty, and is then skipped; prepare runs once after the reset,
    // beforeFrame ahead of every update.
    std::function<void(Game&)> prepare;
    std::function<void(Game&)> beforeFrame;
};

void startAtLevel40(Game& game) { startAtLevel(game, 40); }

const Scene kScenes[] = {
    {"title", 2024, 10, {}, {}},
    {"late", 12345, 60, startAtLevel40, catchNearestShot},
};

}  // namespace

bool recordScene(const std::string& name, int frames, RecordedFrames& recorded) {
    const auto scene = std::find_if(std::begin(kScenes), std::end(kScenes),
                                    [&](const Scene& s) { return name == s.name; });
    if (scene == std::end(kScenes)) return false;

    Game game;
    game.random.reseed(scene->seed);
    game.reset();
    if (scene->prepare) scene->prepare(game);
    recorded.width = kWidth;
    recorded.height = kHeight;
    recorded.frames.clear();
    DisplayList list;
    // The frame loop's order (platform/desktop/frame_loop.cpp): the rules,
    // the picture, then what follows the drawing.
    for (int frame = 0; frame < scene->warmUp + frames; ++frame) {
        if (scene->beforeFrame) scene->beforeFrame(game);
        game.update();
        composeFrame(game, game.random, kWidth, kHeight, list);
        // push_back copies the list, so composing the next frame into it leaves the kept ones
        // alone. With a warm-up of 10 and 3 frames asked for, frames 10, 11 and 12 are kept.
        if (frame >= scene->warmUp) recorded.frames.push_back(list);
        game.finishFrame();
    }
    return true;
}

std::string sceneNames() {
    std::string names;
    for (const Scene& scene : kScenes)
        names += (names.empty() ? "" : "|") + std::string(scene.name);
    return names;
}
