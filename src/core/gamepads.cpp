#include "core/gamepads.h"

#include "core/game.h"
#include "core/game_math.h"

namespace {

// The way the axis is pushed now: -1 or 1 past the push, 0 back within the
// dead zone, and unchanged in between, so that a stick trembling at either
// edge steps once.
int pushOf(float position, int was) {
    if (gameMath::fabs(position) >= Gamepads::kPushPast) return position < 0 ? -1 : 1;
    if (gameMath::fabs(position) <= Gamepads::kDeadZone) return 0;
    return was;
}

}  // namespace

bool Gamepads::takes(unsigned pad) {
    if (!steering_) steering_ = pad;
    return *steering_ == pad;
}

void Gamepads::moveAxis(Game& game, unsigned pad, PadAxis axis, float position) {
    if (!gameMath::isfinite(position)) return;
    PadState& state = pads_[pad];
    int& held = axis == PadAxis::Stick ? state.stick : state.dpad;
    const int push = pushOf(position, held);
    // From one side straight to the other (a d-pad read once a frame) is a new push.
    const bool pushed = push != 0 && push != held;
    held = push;
    if (!pushed || !takes(pad)) return;
    if (push < 0) {
        game.pressLeft();
    } else {
        game.pressRight();
    }
}

void Gamepads::holdButton(Game& game, unsigned pad, PadButton button, bool down) {
    PadState& state = pads_[pad];
    bool& held = button == PadButton::A ? state.a : state.start;
    const bool pressed = down && !held;
    held = down;
    if (!pressed || !takes(pad)) return;
    if (button == PadButton::Start && game.started) {
        game.pressPause();
    } else {
        game.pressSpace();
    }
}

void Gamepads::disconnect(unsigned pad) {
    pads_.erase(pad);
    if (steering_ == pad) steering_.reset();
}
