#include "core/game.h"
#include "core/game_math.h"
#include "core/geometry.h"

void Game::updateWobble() {
    if (wobbleEnabled == 0 && (wobblePhase == 44 || wobblePhase == 46)) {
        // The resting shape: the factors for 44 degrees.
        scaleX = 0.9649174750423314;
        scaleY = 0.9618322963073747;
        wobblePhase = 44;
        return;
    }
    const double a = wobblePhase * kDegreesToRadians;
    scaleX = gameMath::cos(a) * 0.125 + 0.875;
    scaleY = gameMath::sin(a) * 0.125 + 0.875;
    wobblePhase = (wobblePhase + 2) % 360;
}

void Game::easeInnerRadius() {
    if (innerRadiusTarget > innerRadius) {
        innerRadius += 1;
    } else if (innerRadius > innerRadiusTarget) {
        innerRadius -= 1;
    }
}

void Game::rotateForward() { rotation += rotationSpeed; }
void Game::rotateBackward() { rotation -= rotationSpeed; }
void Game::setInnerRadiusTarget(double target) { innerRadiusTarget = target; }
void Game::setRotationSpeed(double speed) { rotationSpeed = speed; }
void Game::enableWobble() { wobbleEnabled = 1; }

// The phase only feeds a cosine, so it wraps at a full turn rather than
// growing until it overflows.
void Game::advancePulse() { pulsePhase = (pulsePhase + 10) % 360; }

void Game::finishFrame() {
    if (paused) return;
    advancePulse();
    tickPattern();
    updateWobble();
    easeInnerRadius();
}
