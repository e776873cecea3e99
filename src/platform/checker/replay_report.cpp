/*
 * Sums up a played replay as one JSON object on a line. replayReport() appends the fields one
 * after another to a string, numbers bare and texts through jsonString(), which adds the quotes.
 * The `reason` field exists only when `verified` is false, so a reader has to look at `verified`
 * first. Nothing is kept between calls.
 */
#include "platform/checker/replay_report.h"

#include <cstdio>

#include "core/game_version.h"
#include "core/replay_format.h"

namespace {

std::string versionOf(const GameVersion& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

bool sameVersion(const GameVersion& a, const GameVersion& b) {
    return a.major == b.major && a.minor == b.minor && a.patch == b.patch;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // < 0x20; as an unsigned byte it is 195 and is copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string replayReport(const Replay& replay, const ReplayCheck& check, std::uint32_t score,
                         std::uint32_t level) {
    std::string line = "{\"format\":" + std::to_string(kReplayFormatVersion);
    line += ",\"gameVersion\":" + jsonString(versionOf(replay.gameVersion));
    line += ",\"seed\":" + std::to_string(replay.seed);
    line += ",\"frames\":" + std::to_string(replay.frameCount);
    line += ",\"framesPlayed\":" + std::to_string(check.framesPlayed);
    line += ",\"score\":" + std::to_string(score);
    line += ",\"level\":" + std::to_string(level);
    line += std::string(",\"verified\":") + (check.reachesDigest ? "true" : "false");
    if (!check.reachesDigest) {
        // A copy, since `check` is const and the version note may be added behind it.
        std::string reason = check.error;
        // Another version's rules may play the same input to another game.
        if (!sameVersion(replay.gameVersion, kGameVersion)) {
            reason += " (recorded by zelmur " + versionOf(replay.gameVersion) +
                      ", played by zelmur " + versionOf(kGameVersion) + ")";
        }
        line += ",\"reason\":" + jsonString(reason);
    }
    return line + "}\n";
}
