/*
 * Plays a recorded game through the rules and composes what its watcher sees. playTick feeds each
 * frame's input and then calls playFrame, which runs update, afterRules, the drawing and
 * finishFrame in that order. Hidden frames are composed too, into aside_, because composing uses
 * game.random and skipping it would lead the later frames away from the recording. Once the run is
 * over, endedGame and composeEnd turn its result into the closing card.
 */
#include "view/replay_watch.h"

#include "core/replay_inputs.h"
#include "view/font.h"
#include "view/frame.h"
#include "view/hud.h"
#include "view/replay_label.h"

namespace {

constexpr Color kYellow{255, 255, 0, 255};

}  // namespace

// Scans with a reader of its own, so the run's place in the inputs does not move.
std::uint64_t playStartFrame(const Replay& replay) {
    ReplayInputReader inputs(replay.inputs);
    for (std::uint64_t frame = 0; frame < replay.frameCount; ++frame) {
        if (inputs.next().start) return frame;
    }
    return replay.frameCount;
}

void drawReplayProgress(std::uint64_t played, std::uint64_t total, bool fast, unsigned width,
                        unsigned height, DisplayList& list) {
    const auto bottom = static_cast<float>(height) - 2;
    if (fast) drawText(list, "x4", centredStart(width, 2), static_cast<long long>(height) - 50, kYellow);
    if (total == 0 || played == 0) return;
    const double part = played >= total ? 1.0 : static_cast<double>(played) / static_cast<double>(total);
    const auto length = static_cast<float>(part * width);
    list.addLine({{0, bottom}, kYellow}, {{length, bottom}, kYellow});
}

ReplayWatch::ReplayWatch(const Replay& replay, Game& game, unsigned width, unsigned height,
                         DisplayList& picture)
    : replay_(replay), run_(replay, game, width, height, picture) {
    const std::uint64_t start = playStartFrame(replay);
    // The comparison keeps the unsigned subtraction from wrapping when the title lasted less than
    // a second.
    firstShown_ = start > kFramesPerSecond ? start - kFramesPerSecond : 0;
}

void ReplayWatch::playFrame(Game& game, unsigned width, unsigned height, DisplayList& picture,
                            const Heard& heard) {
    const FrameEvents events = game.update();
    run_.afterRules(game, events);
    if (heard) heard(events);
    // Follows hidden and shown frames alike, before finishFrame closes the frame.
    card_.follow(game, events);
    // The title a game over brings back is no picture of the replay's game.
    DisplayList& into = events.gameOver && run_.over() ? aside_ : picture;
    composeFrame(game, game.random, width, height, into);
    drawReplayLabel(width, height, into);
    drawReplayProgress(run_.framesPlayed(), replay_.frameCount, controls.fast(), width, height,
                       into);
    game.finishFrame();
}

int ReplayWatch::playTick(Game& game, unsigned width, unsigned height, DisplayList& picture,
                          const Heard& heard) {
    // Title frames have no sound and no game over to hear.
    for (std::uint64_t hidden = 0;
         hidden < kHiddenPerTick && run_.framesPlayed() < firstShown_ && run_.feed(game); ++hidden) {
        // The empty Heard is what playFrame tests for before calling it.
        playFrame(game, width, height, aside_, {});
    }
    // More hidden frames remain than this tick allows, or the run stopped among them: nothing is
    // shown.
    if (run_.framesPlayed() < firstShown_) return 0;
    int played = 0;
    // The allowance is tested before feed, so a paused tick takes no input from the replay.
    while (played < controls.framesPerTick() && run_.feed(game)) {
        playFrame(game, width, height, picture, heard);
        ++played;
    }
    return played;
}

std::optional<EndedGame> ReplayWatch::endedGame(const Game& game) const {
    if (!over()) return std::nullopt;
    if (card_.shown()) return card_.shown();
    // Over without a card: a game still in play was quit, and its score and level are read from
    // the game itself.
    if (!game.started) return std::nullopt;
    return EndedGame{game.score, game.level, false, true};
}

void ReplayWatch::composeEnd(const Game& game, unsigned width, unsigned height,
                             DisplayList& overlay) const {
    overlay.clear();
    const std::optional<EndedGame> ended = endedGame(game);
    if (!ended) return;
    drawGameOverCard(*ended, width, height, overlay);
    // The frame count is passed as the part played, so the line is whole even if the run stopped
    // early.
    drawReplayProgress(replay_.frameCount, replay_.frameCount, false, width, height, overlay);
}
