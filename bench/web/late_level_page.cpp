// The web game for the benchmarks: with "#late-level" in the page's address it
// starts at level 40 with a player who never misses, so that the effects keep
// playing and the light trails stay on for as long as the page is open.
// Without it, the page plays as the shipped game.
#include <emscripten/emscripten.h>

#include "page_scene.h"
#include "scenes/game_scenes.h"

namespace {

constexpr int kLateLevel = 40;

EM_JS(int, addressAsksForLateLevel, (), { return location.hash === "#late-level" ? 1 : 0; });

}  // namespace

void playPageScene(Game& game) {
    static const bool lateLevel = addressAsksForLateLevel() != 0;
    if (!lateLevel) return;
    // A new game starts at its title: it is taken to the late level at once.
    if (!game.started) startAtLevel(game, kLateLevel);
    catchNearestShot(game);
}
