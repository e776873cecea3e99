/*
 * Turns a reason for not starting into the text a player reads on the terminal. displayName()
 * supplies the X display's name, which the caller passes back in for the messages that quote it.
 */
#include "platform/desktop/start_failure.h"

#include <cstdlib>

namespace {

const char* const kTryLocalDesktop =
    "Remote and VNC displays often lack it: start the game from a local desktop session.\n";

}  // namespace

std::string displayName() {
    const char* display = std::getenv("DISPLAY");
    // getenv() gives null for an unset variable, and a std::string must not be built from null.
    // Unset and set but empty therefore look the same to callers.
    return display != nullptr ? display : "";
}

std::string startFailureText(StartFailure failure, const std::string& display) {
    // Three of the cases quote this: a display of ":0" reads as the X display ":0", quotation
    // marks included.
    const std::string named = "the X display \"" + display + "\"";
    switch (failure) {
        case StartFailure::None:
            return "";
        case StartFailure::NoDisplay:
            return "zelmur: there is no display to open the game's window on (DISPLAY is not "
                   "set).\n"
                   "Start the game from a terminal or the menu of a desktop session.\n";
        case StartFailure::WaylandWithoutX:
            return "zelmur: this Wayland session offers no X display (DISPLAY is not set).\n"
                   "The game needs Xwayland: install the xwayland package or turn it on in the "
                   "desktop's settings.\n";
        case StartFailure::DisplayRefused:
            return "zelmur: cannot open " + named +
                   ".\n"
                   "Check that its X server is running and lets you in, or start the game from a "
                   "desktop session.\n";
        case StartFailure::NoOpenGl:
            return "zelmur: " + named + " offers no OpenGL (its X server has no GLX).\n" +
                   kTryLocalDesktop;
        case StartFailure::WindowFailed:
            return "zelmur: could not open a window with OpenGL on " + named + ".\n" +
                   kTryLocalDesktop;
    }
    // Reached only with a value outside the enumerators. Without a default label, a compiler can
    // warn about an enumerator that has no case.
    return "";
}
