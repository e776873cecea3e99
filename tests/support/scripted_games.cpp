#include "support/scripted_games.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/replay_recorder.h"
#include "view/frame.h"

namespace {

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

// The lane of the shot nearest the rim, or -1.
int deepestShotLane(const Game& game) {
    // For an empty list max_element returns end(), which must not be dereferenced, hence the test
    // below.
    const auto deepest = std::max_element(
        game.shots.begin(), game.shots.end(),
        [](const Shot& a, const Shot& b) { return a.depth < b.depth; });
    return deepest == game.shots.end() ? -1 : static_cast<int>(deepest->lane);
}

// Lanes to turn from `from` to `to` the short way round: negative is left.
int lanesToward(int from, int to, int lanes) {
    // With 14 lanes, from 12 to 1: d is 3, three lanes right. From 1 to 12 it is 11, more than 7,
    // so -3.
    int d = ((to - from) % lanes + lanes) % lanes;
    return d > lanes / 2 ? d - lanes : d;
}

// Where the pointer goes to point at a lane: beyond the rim, on its spoke.
void dragToward(Game& game, int lane) {
    const TunnelProjection tunnel = projectionOf(game, kWidth, kHeight);
    const ScreenPoint rim = project(tunnel, 100.0, lane * laneStep(game.laneCount));
    game.movePointer(static_cast<int>(std::lround(rim.x)), static_cast<int>(std::lround(rim.y)),
                     kWidth, kHeight);
}

}  // namespace

std::string describe(const ScriptedGame& g) {
    // Indexed by Steering, so the names must keep its order.
    static const char* const kSteering[] = {"keys", "wheel", "drag"};
    return "seed " + std::to_string(g.seed) + ", " + kSteering[static_cast<int>(g.steering)] +
           ", giving up at " + std::to_string(g.giveUpAt);
}

void steerScripted(Game& game, const ScriptedGame& script, long frame) {
    if (frame < script.titleFrames) return;
    if (frame == script.titleFrames) {
        // A drag script starts play with the button, and no later step releases it.
        if (script.steering == Steering::Drag) {
            game.pressMouseButton();
        } else {
            game.pressSpace();
        }
        return;
    }
    const long played = frame - script.titleFrames;
    if (played >= script.giveUpAt) return;
    // With missEvery at 100, frames 100 to 102 of play get no input, and neither do 1 and 2. The
    // test for zero also guards the %.
    if (script.missEvery > 0 && played % script.missEvery < 3) return;
    const int target = deepestShotLane(game);
    if (target < 0 || target == game.playerLane) return;
    const int turn = lanesToward(game.playerLane, target, game.laneCount);
    switch (script.steering) {
        case Steering::Keys:
            if (turn < 0) {
                game.pressLeft();
            } else {
                game.pressRight();
            }
            break;
        // At most three lanes a frame, where the keys manage one, so a distant shot may take
        // several frames to reach.
        case Steering::Wheel: game.moveWheel(std::clamp(turn, -3, 3)); break;
        case Steering::Drag: dragToward(game, target); break;
    }
}

void playScripted(const ScriptedGame& script, const FrameWatch& watch, const GameEnded& ended) {
    Game game;
    ReplayRecorder recorder;
    recorder.launch(game, script.seed);
    DisplayList picture;
    // The title after a game over shows the game lost, a new best as the
    // page shows one: the picture compared across builds holds the card.
    GameOverCard card;
    int best = 0;
    long gameBegan = 0;
    for (long frame = 0; frame < script.frames; ++frame) {
        steerScripted(game, script, frame - gameBegan);
        recorder.beforeRules(game);
        const FrameEvents events = game.update();
        const auto replay = recorder.afterRules(game, events);
        card.follow(game, events, events.finalScore > best);
        if (events.gameOver && events.finalScore > best) best = events.finalScore;
        composeFrame(game, game.random, kWidth, kHeight, card, picture);
        if (watch) watch(game, picture, frame);
        game.finishFrame();
        if (replay) {
            if (ended) ended(*replay);
            gameBegan = frame + 1;
        }
    }
    if (ended) ended(recorder.quit(game));
}
