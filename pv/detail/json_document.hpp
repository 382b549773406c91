// A JSON text parsed into a plain tree that keeps every number's raw text, so
// the typed reader can decide afterwards how each number must be read (exact
// 64-bit integers, floats straight from their decimal text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pv/result.hpp"

namespace pv::detail {

struct JsonNode {
    enum class Type : std::uint8_t { Null, True, False, Integer, Fraction, String, Array, Object };
    Type type = Type::Null;
    std::string text;                // string contents, or a number's raw text
    std::vector<JsonNode> items;     // array elements, or object member values
    std::vector<std::string> names;  // object member names, parallel to items
};

inline constexpr int kMaxJsonDepth = 512;

// Parses a whole document. A failure is Malformed (TooDeep past the nesting
// limit), its `what` "line L, column C" and its detail what is wrong there, so
// that its message is "line L, column C: what is wrong".
diag::Status parseJsonDocument(std::string_view text, JsonNode& root);

}  // namespace pv::detail
