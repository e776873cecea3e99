#pragma once

#include <vector>

#include "support/scripted_games.h"

// The sessions that the desktop build and the browser build each play, to
// be compared frame by frame: every way of steering, games lost early and
// late, sessions that go on after a game over, sessions that never leave the
// title, and long games past level 30, where the tunnel breathes.
[[nodiscard]] const std::vector<ScriptedGame>& determinismGames();

// What the table must hold for the comparison to mean what it says.
inline constexpr int kLeastGames = 50;
inline constexpr int kLeastPastLevel30 = 10;
