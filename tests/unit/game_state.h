#pragma once

#include <iterator>
#include <tuple>
#include <vector>

#include "core/game.h"

// Everything of a game that a frame or an input can change (the count of its
// random numbers included), in one value,
// but for the player's sound switch: two games that differ only in it play
// the same.
inline auto everything(const Game& g) {
    std::vector<std::tuple<double, double>> shots;
    for (const Shot& shot : g.shots) shots.emplace_back(shot.depth, shot.lane);
    const std::vector<int> profile(std::begin(g.profile), std::end(g.profile));
    return std::make_tuple(
        std::make_tuple(g.lanePattern, g.patternTick, g.randomColors, g.tunnelRed, g.tunnelGreen,
                        g.tunnelBlue, g.wobbleEnabled, g.scaleX, g.scaleY, g.wobblePhase),
        std::make_tuple(g.rotation, g.rotationSpeed, g.innerRadius, g.innerRadiusTarget,
                        g.breathPhase, profile, shots, g.laneCount, g.ringCount),
        std::make_tuple(g.cannonPos, g.cannonTarget, g.cannonForward, g.mouseHeld, g.playerLane,
                        g.lives, g.shield, g.score, g.regenTicks, g.combo, g.fadeAlpha),
        std::make_tuple(g.shotSpeed, g.pulsePhase, g.fireCooldown, g.fireInterval, g.shotsThisLevel,
                        g.level, g.message, g.messageTimer, g.started, g.paused),
        g.random.drawn());
}
