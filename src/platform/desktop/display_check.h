#pragma once

#include "platform/desktop/start_failure.h"

struct _XDisplay;

// Asks the X server, before SFML touches it, whether the game's window can be
// shown: SFML aborts the process when it cannot open the display, and crashes
// on a display without OpenGL. Uses the Xlib and GLX that SFML is built on.
class DisplayCheck {
public:
    DisplayCheck() = default;
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // What stands in the way of the window, or StartFailure::None.
    [[nodiscard]] StartFailure run();

private:
    // Held while the game runs: an X server resets itself when its last
    // client leaves, and would refuse SFML's own connection a moment later.
    _XDisplay* display_ = nullptr;
};
