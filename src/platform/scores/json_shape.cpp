/*
 * Counts brackets and separators outside strings in one pass, and stops at the first that passes a
 * limit.
 */
#include "platform/scores/json_shape.h"

bool jsonWithin(std::string_view body, int deepest, std::size_t most) {
    int depth = 0;
    // Starts at one for the outermost value: {"a":"x","b":"y"} comes to 4, with two colons and a
    // comma.
    std::size_t values = 1;
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '{':
            case '[':
                if (++depth > deepest) return false;
                break;
            case '}':
            case ']': --depth; break;
            // Each comma or colon begins one more value.
            case ',':
            case ':':
                if (++values > most) return false;
                break;
            default: break;
        }
    }
    return true;
}
