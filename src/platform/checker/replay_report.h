#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/replay.h"
#include "view/replay_check.h"

// `text` as a JSON string, quotes included: the quote, the backslash and the
// control characters escaped, every other byte as it is (the checker's
// reasons are its own ASCII text).
[[nodiscard]] std::string jsonString(std::string_view text);

// What the replay holds and what playing it gave, as one line of JSON with
// its newline. `score` and `level` are those the replay played to: at its
// end, or where it could not go on.
[[nodiscard]] std::string replayReport(const Replay& replay, const ReplayCheck& check,
                                       std::uint32_t score, std::uint32_t level);
