// A stand-in for a long game: the real window, picture and sounds, with the
// rules started at a high level and a player who never misses, so that
// end-to-end tests can look at what late levels show (light trails, turning
// and breathing) without playing for an hour.
//
// Usage: zelmur_showcase [LEVEL], or the level in SHOWCASE_LEVEL. With
// SHOWCASE_READY_FILE, that file is made once 60 frames have been played, so
// that a test looks at the picture after that many of the game's frames,
// however slowly a busy machine runs them.
#include <cstdio>
#include <cstdlib>

#include "platform/desktop/frame_loop.h"
#include "scenes/game_scenes.h"

namespace {

constexpr int kFramesBeforeReady = 60;

}  // namespace

int main(int argc, char** argv) {
    const char* fromEnvironment = std::getenv("SHOWCASE_LEVEL");
    const int level = argc > 1               ? std::atoi(argv[1])
                      : fromEnvironment != nullptr ? std::atoi(fromEnvironment)
                                                   : 40;
    const char* readyFile = std::getenv("SHOWCASE_READY_FILE");
    int frames = 0;
    GameSession session;
    // Play starts at the first frame, as a player's would, once the window
    // is up: the focus that a new window takes and gives while it is being
    // shown is not the player looking away.
    const bool played = session.run(12345, nullptr, [level, readyFile, &frames](Game& game) {
        if (!game.started) startAtLevel(game, level);
        catchNearestShot(game);
        // The frame before this one has been shown by now.
        if (++frames == kFramesBeforeReady + 1 && readyFile != nullptr) {
            if (std::FILE* file = std::fopen(readyFile, "w")) std::fclose(file);
        }
    });
    return played ? 0 : 1;
}
