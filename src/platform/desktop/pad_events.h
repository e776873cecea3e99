#pragma once

#include <SFML/Window/Event.hpp>
#include <functional>

#include "core/gamepads.h"

class Game;

// How many buttons a pad reports, by its id: SFML's count in the game, a
// number of the test's choosing in the unit tests.
using ButtonCountOf = std::function<unsigned(unsigned pad)>;

// Hands one of SFML's joystick events to the pads: the left stick's and the
// d-pad's left-right positions, A, Start, and a pad pulled out. Returns
// false for any other event, which is not the pads' to handle.
bool handlePadEvent(const sf::Event& event, Gamepads& pads, Game& game,
                    const ButtonCountOf& buttonCount);

// The number Start has on a pad with this many buttons.
[[nodiscard]] unsigned startButton(unsigned buttonCount);

// Whether a pad is plugged in, as SFML saw it when it last read the events.
[[nodiscard]] bool anyPadConnected();
