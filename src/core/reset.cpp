#include "core/game.h"

void Game::reset() {
    drawnBeforeReset = random.drawn();
    laneCount = 14;
    ringCount = 5;

    breathPhase = 0;
    level = 0;
    fireInterval = 20.0;
    combo = 0;
    message.clear();
    messageTimer = 0;

    shots.clear();

    shotSpeed = 0.05;
    cannonPos = 1.0;
    cannonTarget = 1.0;
    started = false;
    paused = false;
    lives = 5;
    shield = 2;
    regenTicks = 0;
    score = 0;
    shotsThisLevel = 0;
    fireCooldown = 100;
    cannonForward = 0;
    playerLane = 0;

    // A new game shows every ring, but the draw keeps the random sequence of a
    // game the same as it always was.
    pickLanePattern();
    lanePattern = 5;

    tunnelRed = 255;
    tunnelGreen = 0;
    tunnelBlue = 0;
    rotation = 0;
    rotationSpeed = 0;
    innerRadius = 50;
    innerRadiusTarget = 50;
    wobblePhase = 44;
    wobbleEnabled = 0;
    pulsePhase = 0;
    randomColors = 0;
    fadeAlpha = 255;

    updateWobble();
    (this->*kShapeLoaders[0])();
}
