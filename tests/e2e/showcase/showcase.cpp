// A stand-in for a long game: the real window, picture and sounds, with the
// rules started at a high level and a player who never misses, so that
// end-to-end tests can look at what late levels show (light trails, turning
// and breathing) without playing for an hour.
//
// Usage: zelmur_showcase [LEVEL], or the level in SHOWCASE_LEVEL.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/desktop/frame_loop.h"

int main(int argc, char** argv) {
    const char* fromEnvironment = std::getenv("SHOWCASE_LEVEL");
    const int level = argc > 1               ? std::atoi(argv[1])
                      : fromEnvironment != nullptr ? std::atoi(fromEnvironment)
                                                   : 40;
    std::srand(12345);
    GameSession session;
    const bool played = session.run(
        [level](Game& game) {
            game.pressSpace();
            for (int l = 1; l <= level; ++l) {
                game.level = l;
                game.levelUp();
            }
        },
        [](Game& game) {
            const auto nearest = std::max_element(
                game.shots.begin(), game.shots.end(),
                [](const Shot& a, const Shot& b) { return a.depth < b.depth; });
            if (nearest != game.shots.end()) game.playerLane = static_cast<int>(nearest->lane);
        });
    return played ? 0 : 1;
}
