/*
 * Makes a window full screen through the window manager or, where none can do it, by moving and
 * resizing the window directly. enter and toggle both pass through ask, which connects to the X
 * server if need be, looks for a capable manager on each request and picks the route. Only the
 * direct route uses filling_ and the saved place.
 */
#include "platform/desktop/full_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// _NET_WM_STATE's actions.
constexpr long kStateAdd = 1;
constexpr long kStateToggle = 2;
// Asked by an application, not by a pager.
constexpr long kFromApplication = 1;

// Whether a window manager that follows the hints runs and can make a
// window full screen: its check window is named on the root, and the
// full-screen state is among those it says it supports.
bool managerDoesFullScreen(Display* display) {
    const Window root = DefaultRootWindow(display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) != Success) {
        return false;
    }
    // A property that does not exist still gives Success, with a count of 0, so the result itself
    // has to be checked.
    const bool managed = data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    if (!managed) return false;

    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    data = nullptr;
    // The length is counted in 32-bit units, so this reads up to 4096 atoms.
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success) {
        return false;
    }
    bool found = false;
    // Xlib hands 32-bit properties over as longs.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; data != nullptr && format == 32 && i < count && !found; ++i) {
        found = atoms[i] == fullScreen;
    }
    if (data != nullptr) XFree(data);
    return found;
}

void askManager(Display* display, Window window, long action) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = action;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    // One message can change two states; 0 says there is no second.
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = kFromApplication;
    // Sent to the root, where the manager listens; the window meant is named inside the event. It
    // is a request, and no answer is awaited.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

FullScreen::~FullScreen() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

bool FullScreen::connect() {
    // A failed attempt leaves display_ null, so the next request tries again.
    if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
    return display_ != nullptr;
}

void FullScreen::enter(sf::WindowHandle window) { ask(window, Change::Enter); }

void FullScreen::toggle(sf::WindowHandle window) { ask(window, Change::Toggle); }

void FullScreen::ask(sf::WindowHandle handle, Change change) {
    if (!connect()) return;
    const auto window = static_cast<Window>(handle);
    if (managerDoesFullScreen(display_)) {
        askManager(display_, window, change == Change::Enter ? kStateAdd : kStateToggle);
    } else if (filling_) {
        // Enter does nothing here, so the place saved earlier is not overwritten with the
        // full-screen one.
        if (change == Change::Toggle) {
            XMoveResizeWindow(display_, window, x_, y_, width_, height_);
            filling_ = false;
        }
    } else {
        XWindowAttributes attributes;
        // Without the attributes there is no place to return to, so the window is left alone and
        // filling_ stays false.
        if (XGetWindowAttributes(display_, window, &attributes) == 0) return;
        Window child = 0;
        // Where the window is on the screen, from the root's corner.
        XTranslateCoordinates(display_, window, attributes.root, 0, 0, &x_, &y_, &child);
        width_ = static_cast<unsigned>(attributes.width);
        height_ = static_cast<unsigned>(attributes.height);
        // The old place is saved by now. A window of 800 x 600 at 100, 50 on a 1920 x 1080 screen
        // goes to 0, 0 at 1920 x 1080, and the next toggle restores all four numbers.
        XMoveResizeWindow(display_, window, 0, 0,
                          static_cast<unsigned>(WidthOfScreen(attributes.screen)),
                          static_cast<unsigned>(HeightOfScreen(attributes.screen)));
        XRaiseWindow(display_, window);
        filling_ = true;
    }
    // Xlib buffers requests; without this they could wait unsent until the connection is next
    // used.
    XFlush(display_);
}
