#pragma once

#include "platform/desktop/session_hooks.h"

// The whole program: the command line, what is checked before the window
// opens, then play or a replay, and the exit status. A test build of the
// game passes hooks to watch it; the game passes none.
[[nodiscard]] int runZelmur(int argc, const char* const* argv, const SessionHooks& hooks = {});
