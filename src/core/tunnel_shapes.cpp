#include "core/game.h"

#include <algorithm>

namespace {

// An outer radius of 200 pixels in every sector, in units of 10 pixels.
constexpr TunnelShape kRoundShape = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
                                     20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
                                     20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};

}  // namespace

void Game::loadShapeRound() { std::copy(std::begin(kRoundShape), std::end(kRoundShape), profile); }

const ShapeLoader kShapeLoaders[1] = {&Game::loadShapeRound};
