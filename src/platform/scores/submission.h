#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/replay.h"

// A submitted game as the client sent it: the name and the replay's bytes.
struct Submission {
    std::string name;
    std::string replayText;  // base64url
};

// Reads the body of a submission: false where it is not a JSON object with
// the strings "name" and "replay".
[[nodiscard]] bool readSubmission(const std::string& body, Submission& submission);

// The replay a submission holds, or why it holds none, in plain words: the
// name is checked first, then the replay's text and bytes.
[[nodiscard]] std::string readSubmittedReplay(const Submission& submission,
                                              std::vector<std::uint8_t>& bytes, Replay& replay);
