#include "view/replay_check.h"

#include "core/replay_inputs.h"
#include "core/replay_playback.h"
#include "core/state_digest.h"
#include "view/frame.h"

namespace {

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

}  // namespace

void startReplay(Game& game, const Replay& replay, unsigned width, unsigned height,
                 DisplayList& list) {
    beginReplay(game, replay);
    if (replay.start == ReplayStart::AtGameOver) {
        composeFrame(game, game.random, width, height, list);
        game.finishFrame();
    }
}

ReplayCheck checkReplay(const Replay& replay, const ReplayFrameWatcher& watch) {
    ReplayCheck check;
    Game game;
    DisplayList picture;
    startReplay(game, replay, kWidth, kHeight, picture);
    ReplayInputReader inputs(replay.inputs);
    Digest chain;
    bool gameOver = false;
    for (std::uint64_t frame = 0; frame < replay.frameCount; ++frame) {
        if (gameOver) {
            check.error = "the game ends before its replay does";
            return check;
        }
        if (!applyFrameInput(game, inputs.next(), check.error)) return check;
        const FrameEvents events = game.update();
        chain.add(stateDigest(game));
        ++check.framesPlayed;
        if (events.gameOver) {
            gameOver = true;
            check.finalScore = static_cast<std::uint32_t>(events.finalScore);
            check.finalLevel = static_cast<std::uint32_t>(events.finalLevel);
        }
        composeFrame(game, game.random, kWidth, kHeight, picture);
        if (watch) watch(game, picture, frame);
        game.finishFrame();
    }
    check.playable = true;
    if (!gameOver) {
        check.finalScore = static_cast<std::uint32_t>(game.score);
        check.finalLevel = static_cast<std::uint32_t>(game.level);
    }
    const bool endsAlike = gameOver == (replay.end == ReplayEnd::GameOver);
    check.reachesDigest = endsAlike && chain.value() == replay.digest &&
                          check.finalScore == replay.finalScore &&
                          check.finalLevel == replay.finalLevel;
    if (!check.reachesDigest) {
        check.error = !endsAlike ? "the replay's game does not end as its replay says"
                                 : "the replay does not reach its own digest";
    }
    return check;
}
