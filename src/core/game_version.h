#pragma once

#include "core/replay.h"

// The game's own version, as the build gives it.
#ifndef ZELMUR_VERSION_MAJOR
#error "the build defines the game's version"
#endif

inline constexpr GameVersion kGameVersion{ZELMUR_VERSION_MAJOR, ZELMUR_VERSION_MINOR,
                                          ZELMUR_VERSION_PATCH};
