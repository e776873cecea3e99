#pragma once

#include <cstdint>
#include <string>

#include "core/game.h"
#include "core/random_generator.h"
#include "view/display_list.h"
#include "view/draw_types.h"

// The text over the play field: score, lives, shield, regeneration, level,
// the credit line, the running combo and the shaking centre message.
void drawHud(const Game& game, RandomGenerator& random, unsigned width, unsigned height, DisplayList& list);

// A colour from three random numbers: red from the third, blue from the first.
[[nodiscard]] Color randomTextColor(RandomGenerator& random);

// Where a text of `cells` characters starts when centred in `extent` pixels.
// The arithmetic is unsigned: text wider than the window starts far beyond its
// right edge and stays out of view.
[[nodiscard]] std::uint32_t centredStart(unsigned extent, std::uint32_t cells);

// A line of text centred across `width` pixels, its top at `y`.
void drawCentredText(DisplayList& list, const std::string& text, unsigned width, long long y,
                     const Color& color);
