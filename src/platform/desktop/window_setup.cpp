#include "platform/desktop/window_setup.h"

#include <SFML/Config.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Err.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/start_failure.h"

// After SFML's headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace {

// What the player reads if the X server refuses the window.
std::string refusalText;

// A server that refuses a request while the window is being made (a screen
// depth without a fitting visual, for one) leaves SFML waiting for a window
// that never appears, or ends the process through Xlib's default handler with
// a dump of the failed request. The game says why and ends instead.
int refuseWindow(Display*, XErrorEvent*) {
    std::fputs(refusalText.c_str(), stderr);
    // At once: the sound device is open, and nothing else needs saving.
    std::_Exit(kCannotStartStatus);
}

}  // namespace

bool openGameWindow(sf::RenderWindow& window) {
    sf::ContextSettings settings;
    settings.depthBits = 0;
    settings.stencilBits = 0;
    settings.majorVersion = 2;
    settings.minorVersion = 0;
    // Creating a window reports driver details on some X servers (no vertical
    // sync control, for one) that mean nothing to a player: keep them quiet.
    std::streambuf* const errors = sf::err().rdbuf(nullptr);
    refusalText = startFailureText(StartFailure::WindowFailed, displayName());
    const XErrorHandler previous = XSetErrorHandler(refuseWindow);
#if SFML_VERSION_MAJOR >= 3
    settings.antiAliasingLevel = 0;
    window.create(sf::VideoMode({800, 600}, 32), sf::String("Zelmur!"), sf::Style::Default,
                  sf::State::Windowed, settings);
#else
    settings.antialiasingLevel = 0;
    window.create(sf::VideoMode(800, 600, 32), sf::String("Zelmur!"), sf::Style::Default, settings);
#endif
    const bool made = window.isOpen() && window.setActive(true);
    XSetErrorHandler(previous);
    sf::err().rdbuf(errors);
    if (made) window.setKeyRepeatEnabled(false);
    return made;
}

void followWindowSize(sf::RenderWindow& window, unsigned width, unsigned height) {
    const sf::Vector2f size(static_cast<float>(width), static_cast<float>(height));
    window.setView(sf::View(size * 0.5f, size));
}
