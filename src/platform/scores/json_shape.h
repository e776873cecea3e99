#pragma once

#include <cstddef>
#include <string_view>

// Whether a body of JSON nests no deeper than `deepest` and holds no more
// than `most` values, by a scan that builds nothing: a parser builds a
// value for each, many times the bytes of text that a deep or long body
// takes, and a submission is an object of two strings. Text that is not
// JSON passes where it is within the bounds: the parser refuses it.
[[nodiscard]] bool jsonWithin(std::string_view body, int deepest, std::size_t most);
