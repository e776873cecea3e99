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
    const bool played =
        session.run([level](Game& game) { startAtLevel(game, level); }, catchNearestShot);
    return played ? 0 : 1;
}
