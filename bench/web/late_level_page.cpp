// The web game for the benchmarks: with "#late-level" in the page's address it
// starts at level 40 with a player who never misses, so that the effects keep
// playing and the light trails stay on for as long as the page is open.
// Without it, the page plays as the shipped game.
#include <emscripten/emscripten.h>

#include "platform/web/web_session.h"
#include "scenes/game_scenes.h"

namespace {

constexpr int kLateLevel = 40;

EM_JS(int, addressAsksForLateLevel, (), { return location.hash === "#late-level" ? 1 : 0; });

void playLateLevel(Game& game) {
    // A new game starts at its title: it is taken to the late level at once.
    if (!game.started) startAtLevel(game, kLateLevel);
    catchNearestShot(game);
}

}  // namespace

std::unique_ptr<WebSession> newPageSession() {
    if (addressAsksForLateLevel() == 0) return std::make_unique<WebSession>();
    return std::make_unique<WebSession>(playLateLevel);
}
