/*
 * Plays one frame of the game and reports its sounds and any game over. Timers and the shield go
 * first, then the tunnel's motion, the shots, the cannon and, once play has started, the firing. A
 * lost life or a game over ends the frame at the shots. Random numbers are drawn along the way, so
 * the order of the steps is part of what makes a replay repeat.
 */
#include <cstdio>
#include <limits>

#include "core/game.h"
#include "core/game_math.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The message a combo earns, or nullptr: tens below 100, hundreds below 1000,
// thousands below 10000.
const char* comboFormat(int combo) {
    // A combo of 100 earns the hyper message and 110 earns none, as each range takes only its own
    // multiples.
    if (combo >= 10 && combo < 100 && combo % 10 == 0) return "super combo ! x%d";
    if (combo >= 100 && combo < 1000 && combo % 100 == 0) return "hyper combo ! x%d";
    if (combo >= 1000 && combo < 10000 && combo % 1000 == 0) return "ultra combo ! x%d";
    return nullptr;
}

// A pitch around 1 drawn from one random number: 1 + (r - centre) / 1000.
float randomPitch(RandomGenerator& random, int centre) {
    const int r = random.next() % 1000;
    // With a centre of 500, r = 0 gives 0.5 and r = 999 gives 1.499.
    return static_cast<float>(1 + (r - centre) / 1000.0);
}

}  // namespace

FrameEvents Game::update() {
    FrameEvents events = runRules();
    // A muted game plays by the same rules and draws the same random numbers.
    if (muted) events.cues.clear();
    return events;
}

FrameEvents Game::runRules() {
    FrameEvents events;
    if (paused) return events;

    if (messageTimer > 0) --messageTimer;

    if (shield != 1) {
        ++regenTicks;
        // Each change takes 51 frames without a miss. A shield of 0 comes back to 1, and one of -1
        // passes through 0 first; the 2 a game starts with drops to 1.
        if (regenTicks > 50) {
            regenTicks = 0;
            shield = shield + 1 < 1 ? shield + 1 : 1;
        }
    }

    if (level > 20) {
        if (level % 2 == 1) {
            rotateForward();
        } else {
            rotateBackward();
        }
        if (level > 30) {
            breathPhase += 1;
            // The phase gains a degree a frame, so the target swings between 30 and 70 every 360
            // frames.
            setInnerRadiusTarget(gameMath::cos(breathPhase * kPi / 180) * 20 + 50);
        }
    }

    if (!moveShots(events)) return events;

    moveCannon();

    if (!started) {
        playerLane = (playerLane + 1) % laneCount;
        return events;
    }

    fire(events);
    return events;
}

bool Game::moveShots(FrameEvents& events) {
    for (auto it = shots.begin(); it != shots.end();) {
        it->depth = static_cast<float>(it->depth + shotSpeed);

        if (it->depth > ringCount) {
            shield -= 1;
            combo = 0;
            regenTicks = 0;
            // A shield of 1 absorbs this miss and becomes 0; at 0 the miss goes on to cost a life.
            if (shield >= 0) {
                it = shots.erase(it);
                continue;
            }
            lives -= 1;
            if (lives < 0) {
                // Read before the reset, which zeroes both. The reset also clears the shots, so
                // the loop must not go on with its iterator.
                events.finalScore = score;
                events.finalLevel = level;
                reset();
                events.gameOver = true;
                return false;
            }
            shots.clear();
            fireCooldown = 50;
            message = "outch !";
            messageTimer = 20;
            shotSpeed -= 0.3;
            if (shotSpeed < 0.1) shotSpeed = 0.1;
            return false;
        }

        // With five rings the catch is open from depth 4 to 5, both included.
        if (static_cast<int>(it->depth) >= ringCount - 1 && static_cast<int>(it->lane) == playerLane) {
            // A flawless game would pass the largest score in some seven hours;
            // the score then stays at its top instead of wrapping round.
            const int points = combo + 10;
            // Subtracting first avoids overflowing the int. The combo counts before it grows: the
            // first catch is worth 10, the next 11.
            score = score > std::numeric_limits<int>::max() - points
                        ? std::numeric_limits<int>::max()
                        : score + points;
            combo += 1;
            events.cues.push_back({SoundEffect::Catch, randomPitch(random, 200)});
            if (const char* format = comboFormat(combo)) {
                char text[128];
                std::snprintf(text, sizeof text, format, combo);
                message = text;
                messageTimer = 20;
            }
            it = shots.erase(it);
            continue;
        }
        ++it;
    }
    return true;
}

void Game::moveCannon() {
    const double travel = shotSpeed * 4;
    // The window reaches one step to either side, so the cannon cannot jump over its target.
    if (cannonTarget - travel <= cannonPos && cannonPos <= cannonTarget + travel) {
        // Target reached: pick the next one (never the last lane) and turn round.
        cannonTarget = static_cast<double>(random.next() % (laneCount - 1));
        cannonForward = cannonForward == 0 ? 1 : 0;
        return;
    }
    if (cannonForward == 1) {
        cannonPos += travel;
        if (cannonPos >= laneCount) cannonPos = 0;
    } else {
        cannonPos -= travel;
        if (cannonPos <= 0) cannonPos = laneCount;
    }
}

void Game::fire(FrameEvents& events) {
    fireCooldown -= 1;
    // A cooldown of 20 lets the cannon fire on the 21st frame, or later if it is then between
    // lanes.
    if (fireCooldown >= 0) return;

    // The cannon fires only within 0.2 lane units of a whole lane.
    const double fraction = cannonPos - gameMath::floor(cannonPos);
    if (fraction > 0.2 && fraction < 0.8) return;

    events.cues.push_back({SoundEffect::Fire, randomPitch(random, 500)});

    int lane = static_cast<int>(gameMath::round(cannonPos));
    // Position 13.9 of 14 lanes rounds to 14, which is lane 0 again.
    if (lane == laneCount) lane = 0;
    shots.push_back({0.5f, static_cast<float>(lane)});

    shotsThisLevel += 1;
    if (shotsThisLevel > 20) {
        level += 1;
        shotsThisLevel = 0;
        fireCooldown = 50;
        levelUp();
    } else {
        fireCooldown = static_cast<int>(fireInterval);
    }
}
