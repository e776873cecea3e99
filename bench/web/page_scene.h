#pragma once

#include "core/game.h"

// A benchmark's build of the web game (ZELMUR_PAGE_SCENE) calls this before
// each frame's rules, to play the scene that the page's address asks for.
void playPageScene(Game& game);
