#include <cstdint>
#include <limits>

#include "core/game.h"
#include "core/game_math.h"
#include "core/geometry.h"

void Game::startPlay() {
    started = true;
    message = "start!";
    messageTimer = 20;
}

// Space or a press: resumes a paused game, or starts play from the title.
void Game::startOrResume() {
    if (paused) {
        paused = false;
    } else if (!started) {
        startPlay();
    }
}

void Game::pressPause() {
    if (!started) return;
    paused = !paused;
}

void Game::lookAway() {
    if (started) paused = true;
}

void Game::pressMute() { muted = !muted; }

void Game::pressSpace() { startOrResume(); }

void Game::pressLeft() {
    if (!started || paused) return;
    playerLane = playerLane == 0 ? laneCount - 1 : playerLane - 1;
}

void Game::pressRight() {
    if (!started || paused) return;
    playerLane = playerLane == laneCount - 1 ? 0 : playerLane + 1;
}

void Game::moveWheel(int delta) {
    if (!started || paused) return;
    // A full modulo rather than one wrap, so that a delta of any size lands on a
    // lane; for deltas smaller than the lane count it is the same single wrap.
    const std::int64_t lanes = laneCount;
    const std::int64_t sum = static_cast<std::int64_t>(playerLane) + delta;
    playerLane = static_cast<int>(((sum % lanes) + lanes) % lanes);
}

void Game::pressMouseButton() {
    mouseHeld = 1;
    startOrResume();
}

void Game::releaseMouseButton() { mouseHeld = 0; }

namespace {

// Screen direction (radians) of a vector given in screen pixels.
double screenAngle(double dx, double dy) { return gameMath::atan2(dy, dx); }

// Angle between two directions, folded into 0 … pi.
double angleBetween(double a, double b) {
    const double twoPi = 6.283185307179586;
    double d = gameMath::fmod(gameMath::fabs(a - b), twoPi);
    return d > twoPi / 2 ? twoPi - d : d;
}

}  // namespace

void Game::movePointer(int x, int y, unsigned width, unsigned height) {
    if (!started || paused || mouseHeld == 0) return;
    const double dx = x - width * 0.5;
    const double dy = y - height * 0.5;
    if (dx == 0 && dy == 0) return;  // no direction: keep the lane

    // The lane whose spoke, as drawn on screen, points closest to the pointer.
    const double pointer = screenAngle(dx, dy);
    const double step = laneStep(laneCount);
    int best = playerLane;
    double bestGap = std::numeric_limits<double>::infinity();
    // Directions only: the tunnel centred on the origin.
    const TunnelProjection tunnel = projectionOf(*this, 0.0, 0.0);
    for (int lane = 0; lane < laneCount; ++lane) {
        const ScreenPoint rim = project(tunnel, 100.0, lane * step);
        const double gap = angleBetween(pointer, screenAngle(rim.x, rim.y));
        if (gap < bestGap) {
            bestGap = gap;
            best = lane;
        }
    }
    playerLane = best;
}
