/*
 * Puts a Game into repeatable states by writing its public fields or calling its own methods. The
 * title and worst states reseed the generator before reset, which already draws from it, and set
 * fields only afterwards. The late-level start and the steering work on the game as they find it.
 */
#include "scenes/game_scenes.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr unsigned kSeed = 4711;
constexpr int kWorstShotCount = 30;
constexpr double kWorstShotSpeed = 0.15;  // the speed of level 45

}  // namespace

void setTitleState(Game& game) {
    game.random.reseed(kSeed);
    game.reset();
}

void setWorstState(Game& game) {
    game.random.reseed(kSeed);
    game.reset();
    game.started = true;
    game.level = 45;
    game.laneCount = 40;
    game.ringCount = 20;
    game.randomColors = 1;
    game.lanePattern = 5;
    game.patternTick = 0;
    game.wobbleEnabled = 1;
    game.wobblePhase = 90;
    // Derives scaleX and scaleY from the phase just set: 90 degrees gives about 0.875 and 1, and
    // the phase moves on to 92.
    game.updateWobble();
    game.rotationSpeed = 5;
    game.rotation = 30;
    game.breathPhase = 100;
    game.innerRadius = 50;
    game.innerRadiusTarget = 50;
    game.fadeAlpha = 50;
    game.shotSpeed = kWorstShotSpeed;
    game.fireInterval = 16;
    game.fireCooldown = 1000000;  // no new shots: the count stays at kWorstShotCount
    game.shotsThisLevel = 5;
    game.playerLane = 7;
    game.cannonPos = 12.5;
    game.cannonTarget = 30;
    game.cannonForward = 1;
    game.lives = 9;
    game.shield = 1;
    game.regenTicks = 0;
    game.score = 987654;
    game.combo = 57;
    game.message = "super combo ! x50";
    game.messageTimer = 12;
    game.pulsePhase = 120;

    // Spread over the lanes and from the inner ring to depth 17.5, so that no
    // shot reaches ring 19, where the player's lane catches it, within
    // kWorstStateUpdates.
    game.shots.clear();
    for (int i = 0; i < kWorstShotCount; ++i) {
        const float depth = 0.5f + static_cast<float>(i) * 17.0f / (kWorstShotCount - 1);
        // 13 shares no factor with the 40 lanes, so all thirty shots get different ones: 0, 13,
        // 26, 39, 12 and so on.
        game.shots.push_back({depth, static_cast<float>((i * 13) % game.laneCount)});
    }
}

bool holdsWorstState(const Game& game) {
    return static_cast<int>(game.shots.size()) == kWorstShotCount && game.messageTimer > 0 &&
           game.combo != 0 && game.started;
}

void startAtLevel(Game& game, int level) {
    game.pressSpace();
    for (int l = 1; l <= level; ++l) {
        // Written before each call, so levelUp meets 1, 2, 3 in turn whatever it leaves in the
        // field.
        game.level = l;
        game.levelUp();
    }
}

void catchNearestShot(Game& game) {
    const auto nearest =
        std::max_element(game.shots.begin(), game.shots.end(),
                         [](const Shot& a, const Shot& b) { return a.depth < b.depth; });
    // With no shots the search returns end, which must not be dereferenced; the player then stays
    // put.
    if (nearest != game.shots.end()) game.playerLane = static_cast<int>(nearest->lane);
}
