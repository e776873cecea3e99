/*
 * Puts a game at a replay's starting point and then feeds it one frame's input at a time, refusing
 * input that the game's state does not allow.
 */
#include "core/replay_playback.h"

void beginReplay(Game& game, const Replay& replay) {
    game.random.reseed(replay.seed);
    // The discard must come before the reset, which draws from the generator itself.
    game.random.discard(replay.drawnBefore);
    game.mouseHeld = 0;
    game.reset();
}

bool applyFrameInput(Game& game, const FrameInput& input, std::string& error) {
    // The start goes first, since the same frame may also steer.
    if (input.start) {
        if (game.started) {
            error = "the replay starts a game that is already being played";
            return false;
        }
        game.pressSpace();
    }
    if (input.lane == FrameInput::kNoSteer) return true;
    if (!game.started) {
        error = "the replay steers on the title";
        return false;
    }
    if (input.lane >= game.laneCount) {
        error = "the replay moves to lane " + std::to_string(input.lane) + " of " +
                std::to_string(game.laneCount);
        return false;
    }
    game.playerLane = input.lane;
    return true;
}
