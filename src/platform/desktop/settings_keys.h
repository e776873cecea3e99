#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <string_view>

// A key as the settings name it (settings_model.h), "escape" for Escape, or
// empty for a key they have no name for (F1 to F12, the modifiers, signs).
[[nodiscard]] std::string_view keyNameOf(sf::Keyboard::Key key);
