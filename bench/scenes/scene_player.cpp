/*
 * Runs one scene's rules and then its picture per call, and latches in held_ whether the scene
 * survived; setting the state up again leaves that flag alone.
 */
#include "scenes/scene_player.h"

#include "scenes/game_scenes.h"
#include "view/frame.h"

namespace {

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

}  // namespace

ScenePlayer::ScenePlayer(TimedScene scene) : scene_(scene) { setUp(); }

void ScenePlayer::setUp() {
    if (scene_ == TimedScene::Worst) {
        setWorstState(game_);
    } else {
        setTitleState(game_);
    }
    updates_ = 0;
}

void ScenePlayer::playFrame() {
    game_.update();
    composeFrame(game_, game_.random, kWidth, kHeight, list_);
    if (scene_ != TimedScene::Worst) {
        held_ = held_ && !game_.started;
    } else if (++updates_ == kWorstStateUpdates) {
        // Checked before setUp, which would replace a drifted state with a fresh one.
        held_ = held_ && holdsWorstState(game_);
        setUp();
    }
}
