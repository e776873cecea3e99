#pragma once

#include <SFML/Window/WindowHandle.hpp>
#include <chrono>

struct _XDisplay;

// How a paused game sleeps. SFML's own wait for an event wakes a hundred
// times a second to look at the joysticks; a paused game should cost
// nothing. So the game listens to its window through a connection of its
// own to the X server, which wakes it when a key is pressed, a button is
// released, the focus changes, or the window is resized or uncovered.
// A close request is sent to SFML's connection alone, so the wait also ends
// after a quarter of a second, as a paused game's only timer. A pad wakes
// no one: SFML reads it only when the game looks at its events, so while a
// pad is plugged in the game looks once a frame's time.
class PausedWait {
  public:
    static constexpr std::chrono::milliseconds kLongest{250};

    explicit PausedWait(sf::WindowHandle window);
    ~PausedWait();
    PausedWait(const PausedWait&) = delete;
    PausedWait& operator=(const PausedWait&) = delete;

    // Sleeps until the window has news or `longest` is over. Returns true if
    // the window was uncovered or resized: its picture must be drawn again.
    bool sleep(std::chrono::milliseconds longest = kLongest);

  private:
    _XDisplay* display_ = nullptr;
};
