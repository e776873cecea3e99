/*
 * Checks the characters before the length, so a long name with a capital in it is told about the
 * capital.
 */
#include "platform/scores/player_name.h"

std::string whyNotAName(const std::string& name) {
    if (name.empty()) return "the name is empty";
    for (const char c : name) {
        const bool drawn = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '!';
        if (!drawn) return "a name is lower-case letters, digits, spaces and \"!\" only";
    }
    if (name.size() > kLongestName) return "a name is at most 12 characters";
    return {};
}
