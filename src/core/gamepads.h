#pragma once

#include <map>
#include <optional>

class Game;

// A pad's controls as the game knows them, whatever the platform numbers them.
enum class PadAxis { Stick, Dpad };  // left-right only: the left stick's X, the d-pad's X
enum class PadButton { A, Start };

// Gamepads steer as the arrows do: one lane per push of the stick or the
// d-pad, and the stick must come back towards the middle before it steps
// again. A (button 0) starts play from the title and resumes a paused game,
// as Space does; Start does that too, and pauses and resumes play, as P does.
// With several pads, the first that presses something steers; when it is
// pulled out, the next one that does takes over.
//
// Both platforms hand over positions and button states, not pushes: the
// desktop as SFML reports changes, the page as it reads the pads each frame.
class Gamepads {
  public:
    // Axis positions run from -100 (left) to 100 (right), as SFML's do. A
    // resting stick sits up to about 15 off the middle; a push counts past
    // kPushPast, and the stick is back once within kDeadZone.
    static constexpr float kPushPast = 50;
    static constexpr float kDeadZone = 30;

    void moveAxis(Game& game, unsigned pad, PadAxis axis, float position);
    void holdButton(Game& game, unsigned pad, PadButton button, bool down);
    // The pad was pulled out: what it held is forgotten.
    void disconnect(unsigned pad);

    [[nodiscard]] std::optional<unsigned> steeringPad() const { return steering_; }

  private:
    struct PadState {
        int stick = 0;  // the way it was pushed, -1 or 1, until it is back; 0 when back
        int dpad = 0;
        bool a = false;
        bool start = false;
    };
    // Whether this pad's press counts: the first pad to press anything steers.
    bool takes(unsigned pad);

    std::map<unsigned, PadState> pads_;
    std::optional<unsigned> steering_;
};
