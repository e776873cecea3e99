/*
 * Finds out step by step whether a GLX window can open: the environment first, then the
 * connection, then the GLX extension. The first step that fails names the failure.
 */
#include "platform/desktop/display_check.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>

// Xlib's X.h makes None a macro, which would hide StartFailure::None.
#undef None

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

DisplayCheck::~DisplayCheck() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

StartFailure DisplayCheck::run() {
    if (!isSet("DISPLAY")) {
        return isSet("WAYLAND_DISPLAY") ? StartFailure::WaylandWithoutX : StartFailure::NoDisplay;
    }
    // A second run() uses the connection already open, and the destructor closes it once.
    if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return StartFailure::DisplayRefused;
    int errorBase = 0;
    int eventBase = 0;
    return glXQueryExtension(display_, &errorBase, &eventBase) ? StartFailure::None
                                                               : StartFailure::NoOpenGl;
}
