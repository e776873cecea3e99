#pragma once

#include "core/game.h"
#include "view/display_list.h"
#include "view/polar.h"

// The play field: every wedge of the tunnel with the player's highlight, then
// the cannon, then the shots.
void drawTunnel(const Game& game, const TunnelProjection& projection, RandomGenerator& random,
                DisplayList& list);
void drawCannon(const Game& game, const TunnelProjection& projection, DisplayList& list);
void drawShots(const Game& game, const TunnelProjection& projection, DisplayList& list);

// The pulse of the highlights: cos(pulsePhase degrees).
[[nodiscard]] double pulseCosine(int pulsePhase);
