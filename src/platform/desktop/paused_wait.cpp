#include "platform/desktop/paused_wait.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <thread>

namespace {

// What wakes a paused game. Button presses cannot be asked for: the X server
// gives them to one client only, SFML; the release that follows serves.
constexpr long kWakingEvents =
    KeyPressMask | ButtonReleaseMask | FocusChangeMask | StructureNotifyMask | ExposureMask;

}  // namespace

PausedWait::PausedWait(sf::WindowHandle window) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    XSelectInput(display_, static_cast<Window>(window), kWakingEvents);
    XFlush(display_);
}

PausedWait::~PausedWait() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

bool PausedWait::sleep(std::chrono::milliseconds longest) {
    if (display_ == nullptr) {
        // Without a connection of its own the game only naps.
        std::this_thread::sleep_for(longest);
        return false;
    }
    if (XPending(display_) == 0) {
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(longest.count()));
    }
    bool redraw = false;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        redraw = redraw || event.type == Expose || event.type == ConfigureNotify ||
                 event.type == MapNotify;
    }
    return redraw;
}
