// The nearest correct word for a mistyped one, so that a usage error can say
// "did you mean 'health'?" instead of leaving the user to read the help.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tools {

// Edits (insert, delete, replace, or swap two neighbours) that turn `a` into
// `b`, ignoring ASCII case.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidate nearest to `word` when it is near enough to be a slip of the
// keyboard: a prefix of exactly one candidate, else the first candidate at
// the smallest edit distance, at most a third of the longer word's length (at
// least 1, at most 3). None when none is; the word itself is no suggestion.
std::optional<std::string> nearestWord(std::string_view word, std::span<const std::string> candidates);

// "; did you mean 'X'?" for the nearest candidate, or "".
std::string didYouMean(std::string_view word, std::span<const std::string> candidates);

}  // namespace tools
