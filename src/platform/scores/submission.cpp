/*
 * Takes a submission in two stages: the JSON body is split into its two strings, then the name is
 * judged and the replay text decoded and parsed. In the second stage an empty string means
 * success.
 */
#include "platform/scores/submission.h"

#include <nlohmann/json.hpp>

#include "core/replay_format.h"
#include "platform/scores/base64url.h"
#include "platform/scores/player_name.h"

bool readSubmission(const std::string& body, Submission& submission) {
    using Json = nlohmann::json;
    // With exceptions turned off, malformed JSON comes back as a discarded value, tested below.
    const Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    const auto name = json.find("name");
    const auto replay = json.find("replay");
    if (name == json.end() || replay == json.end() || !name->is_string() || !replay->is_string()) {
        return false;
    }
    submission.name = name->get<std::string>();
    submission.replayText = replay->get<std::string>();
    return true;
}

std::string readSubmittedReplay(const Submission& submission, std::vector<std::uint8_t>& bytes,
                                Replay& replay) {
    if (std::string why = whyNotAName(submission.name); !why.empty()) return why;
    auto decoded = fromBase64url(submission.replayText);
    if (!decoded) return "the replay is not base64url";
    // Set before the replay is parsed, so `bytes` is filled even where the replay is then refused.
    bytes = std::move(*decoded);
    std::string error;
    if (!readReplay(bytes.data(), bytes.size(), replay, error)) {
        return "the replay cannot be read: " + error;
    }
    return {};
}
