// A stand-in for a long game: the real window, picture and sounds, with the
// rules started at a high level and a player who never misses, so that
// end-to-end tests can look at what late levels show (light trails, turning
// and breathing) without playing for an hour.
//
// Usage: zelmur_showcase [LEVEL], or the level in SHOWCASE_LEVEL.
#include <cstdlib>

#include "platform/desktop/frame_loop.h"
#include "scenes/game_scenes.h"

int main(int argc, char** argv) {
    const char* fromEnvironment = std::getenv("SHOWCASE_LEVEL");
    const int level = argc > 1               ? std::atoi(argv[1])
                      : fromEnvironment != nullptr ? std::atoi(fromEnvironment)
                                                   : 40;
    std::srand(12345);
    GameSession session;
    // Play starts at the first frame, as a player's would, once the window
    // is up: the focus that a new window takes and gives while it is being
    // shown is not the player looking away.
    const bool played = session.run(nullptr, [level](Game& game) {
        if (!game.started) startAtLevel(game, level);
        catchNearestShot(game);
    });
    return played ? 0 : 1;
}
