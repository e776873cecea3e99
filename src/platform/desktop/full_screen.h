#pragma once

#include <SFML/Window/WindowHandle.hpp>

struct _XDisplay;

// Full screen and back, for F11 and --fullscreen. Where a window manager
// runs, it is asked (the _NET_WM_STATE_FULLSCREEN of the freedesktop.org
// window manager hints), and it fills the screen the window is on, keeps
// the window's place for its return and knows the window is full screen
// however that was asked. Without one, nothing else moves windows: the game
// puts its window over the whole X screen itself, and back where it was.
// Either way the window stays the same window, with the same context, and
// the game follows its new size as it follows any resize. The requests go
// over a connection of the game's own to the X server, made when first asked.
class FullScreen {
  public:
    FullScreen() = default;
    ~FullScreen();
    FullScreen(const FullScreen&) = delete;
    FullScreen& operator=(const FullScreen&) = delete;

    void enter(sf::WindowHandle window);
    void toggle(sf::WindowHandle window);

  private:
    enum class Change { Enter, Toggle };
    void ask(sf::WindowHandle window, Change change);
    bool connect();

    _XDisplay* display_ = nullptr;
    // Without a window manager: whether the game made the window full
    // screen, and its place before.
    bool filling_ = false;
    int x_ = 0, y_ = 0;
    unsigned width_ = 0, height_ = 0;
};
