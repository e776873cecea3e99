#pragma once

#include <string>

// The exit status of a game that cannot show its window.
inline constexpr int kCannotStartStatus = 1;

// Why the game cannot show its window on this display.
enum class StartFailure {
    None,
    NoDisplay,        // DISPLAY is not set: a text console, or ssh without X forwarding
    WaylandWithoutX,  // a Wayland session without Xwayland
    DisplayRefused,   // DISPLAY names a server that is not there or lets no one in
    NoOpenGl,         // the X server has no GLX extension (some VNC and remote servers)
    WindowFailed,     // the checks passed but the window or its OpenGL context was not made
};

// The X display the game is asked to use (DISPLAY), or "" without one.
[[nodiscard]] std::string displayName();

// One or two lines for the player: what is missing and what to do about it.
// `display` is the value of DISPLAY, where it matters.
[[nodiscard]] std::string startFailureText(StartFailure failure, const std::string& display);
