#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Replays travel as base64url without padding, as in the page's links.
[[nodiscard]] std::string toBase64url(const std::vector<std::uint8_t>& bytes);
// Nothing where the text holds any other character or cannot be a length of
// base64url (padding, white space and a lone last character included).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> fromBase64url(const std::string& text);
