#include <algorithm>

#include "core/game.h"

void Game::levelUp() {
    pickLanePattern();
    if (level % 3 == 0) pickColorScheme();
    if (level % 10 == 0) {
        shotSpeed = std::min(shotSpeed + 0.025, 0.3);
        fireInterval = std::max(fireInterval - 1, 1.0);
        message = "1up !";
        lives += 1;
        messageTimer = 20;
    }
    if (level == 10) {
        enableWobble();
        fadeAlpha = 128;
    }
    if (level == 20) fadeAlpha = 64;
    if (level > 20 && level < 100) setRotationSpeed(level / 10.0 - 1);
    if (level == 30) fadeAlpha = 60;
    if (level == 40) fadeAlpha = 50;
    if (level % 5 == 0) {
        if (laneCount < 40) laneCount += 1;
        if (ringCount < 20) ringCount += 1;
    }
}

void Game::pickColorScheme() {
    randomColors = 0;
    switch (random.next() % 7) {
        case 0: tunnelRed = 255, tunnelGreen = 0, tunnelBlue = 0; break;
        case 1: tunnelRed = 0, tunnelGreen = 255, tunnelBlue = 0; break;
        case 2: tunnelRed = 0, tunnelGreen = 0, tunnelBlue = 255; break;
        case 3: tunnelRed = 190, tunnelGreen = 190, tunnelBlue = 190; break;
        case 4: tunnelRed = 32, tunnelGreen = 32, tunnelBlue = 32; break;
        case 5:
            tunnelRed = random.next();
            tunnelGreen = random.next();
            tunnelBlue = random.next();
            break;
        default: randomColors = 1; break;
    }
}

void Game::pickLanePattern() {
    const int draw = random.next();
    patternTick = 0;
    lanePattern = draw % 5;
}

// Every pattern repeats within this many ticks for every ring count (a
// multiple of 1 … 20 and of 40), so wrapping here changes nothing on screen
// and the count never overflows, however long the title screen runs.
constexpr int kPatternCycle = 232792560;

void Game::tickPattern() { patternTick = (patternTick + 1) % kPatternCycle; }

bool Game::segmentVisible(int ringIndex) const {
    const int t = patternTick;
    switch (lanePattern) {
        case 0: return ringIndex == t % ringCount;    // one ring running outward
        case 1: return ringIndex % 2 == (t / 10) % 2;  // even and odd rings take turns
        case 2: return (t / 20) % 2 == 1;              // all hidden, then all shown
        case 3: return ringIndex % 4 == t % 4;         // every fourth ring, running outward
        default: return true;
    }
}
