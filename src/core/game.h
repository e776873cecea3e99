#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "core/frame_events.h"
#include "core/random_generator.h"
#include "core/shot.h"

// Number of angular sectors of the tunnel's outline.
inline constexpr int kSectorCount = 40;

// The whole state of one running game: plain numbers, no window and no audio.
// The platform layer owns the window and the sounds and plays the cues that
// `update` records.
class Game {
public:
    Game() = default;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Start values of a new game, in title mode. Draws exactly one random number.
    void reset();

    // Input, one call per event (the platform translates window events).
    void pressSpace();
    void pressLeft();
    void pressRight();
    void moveWheel(int delta);
    void pressMouseButton();
    void releaseMouseButton();
    void movePointer(int x, int y, unsigned width, unsigned height);
    // P: pauses play, or resumes it. The title has nothing to lose: it does
    // nothing there.
    void pressPause();
    // The player looked away (another window, a hidden tab): play pauses,
    // and only the player resumes it.
    void lookAway();
    // M: all sound off, or on again. It is the player's choice, not the
    // game's: a new game keeps it.
    void pressMute();

    // One frame of rules; returns the sounds to play and whether the game ended.
    FrameEvents update();

    // Level progression and tunnel looks.
    void levelUp();
    void pickColorScheme();
    void pickLanePattern();
    void tickPattern();
    [[nodiscard]] bool segmentVisible(int ringIndex) const;

    // Tunnel animation.
    void updateWobble();
    void easeInnerRadius();
    void rotateForward();
    void rotateBackward();
    void setInnerRadiusTarget(double target);
    void setRotationSpeed(double speed);
    void enableWobble();
    // The pulsing highlights advance once per shown frame.
    void advancePulse();
    // What follows the drawing of a frame: pulse, pattern, wobble, inner ring.
    void finishFrame();

    // Every random number of the game, the rules' and the picture's, comes from
    // here. The platform seeds it once, before the first reset.
    RandomGenerator random;
    // How many numbers it had given since its seed when the last reset began:
    // with the seed, where a replay of the game that the reset began starts.
    std::uint64_t drawnBeforeReset{};

    // Outline shapes of the tunnel; `reset` always loads shape 0.
    void loadShapeRound();

    int lanePattern{};
    int patternTick{};
    int randomColors{};
    int tunnelRed{};
    int tunnelGreen{};
    int tunnelBlue{};
    int wobbleEnabled{};
    double scaleX{};
    double scaleY{};
    int wobblePhase{};
    double rotation{};
    double rotationSpeed{};
    double innerRadius{};
    double innerRadiusTarget{};
    int breathPhase{};
    int profile[kSectorCount]{};
    std::list<Shot> shots;
    int laneCount{};
    int ringCount{};
    double cannonPos{};
    double cannonTarget{};
    int cannonForward{};
    int mouseHeld{0};  // survives `reset`: a button held through a game over stays held
    int playerLane{};
    int lives{};
    int shield{};
    int score{};
    int regenTicks{};
    int combo{};
    int fadeAlpha{};
    double shotSpeed{};
    int pulsePhase{};
    int fireCooldown{};
    double fireInterval{};
    int shotsThisLevel{};
    int level{};
    std::string message;
    int messageTimer{};
    bool started{};
    // While paused nothing moves: no rules, no cues, no animation, and the
    // steering input is ignored. Space, a press or P resume.
    bool paused{};
    // While muted a frame asks for no sound; the music waits where it is.
    // Survives `reset`.
    bool muted{};

private:
    void startPlay();
    void startOrResume();
    FrameEvents runRules();
    // Steps of `update`; each returns false when the frame's update ends there.
    bool moveShots(FrameEvents& events);
    void moveCannon();
    void fire(FrameEvents& events);
};

using ShapeLoader = void (Game::*)();
using TunnelShape = int[kSectorCount];
extern const ShapeLoader kShapeLoaders[1];
