/*
 * Finds a likely intended word for a mistyped one and phrases it as a hint. didYouMean() wraps
 * nearestWord(), which first looks for a unique completion and then falls back to the smallest
 * editDistance(). Comparisons ignore ASCII case, except the final test for the word itself.
 */
#include "tools/common/suggestion.hpp"

#include <algorithm>
#include <vector>

namespace tools {
namespace {

// Longer words than any command or option are not typos of one, and keep the
// distance table small whatever the command line holds.
constexpr std::size_t kLongestWord = 64;

char folded(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWith(std::string_view text, std::string_view prefix) noexcept {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (folded(text[i]) != folded(prefix[i])) return false;
    }
    return true;
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
    // Three rows of the optimal-string-alignment table: two back for swaps.
    const std::size_t width = b.size() + 1;
    std::vector<std::size_t> before(width), previous(width), current(width);
    for (std::size_t j = 0; j < width; ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j < width; ++j) {
            const bool same = folded(a[i - 1]) == folded(b[j - 1]);
            std::size_t best = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            // The last two letters are each other's swap, so the pair costs one edit on top of the
            // row two back: "haelth" to "health" is 1, not 2.
            if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1])) {
                best = std::min(best, before[j - 2] + 1);
            }
            current[j] = best;
        }
        // Rotates the rows: previous becomes the row just filled, and current the oldest, free to
        // overwrite. The result is therefore read from previous, which also holds the right answer
        // when a is empty.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::optional<std::string> nearestWord(std::string_view word, std::span<const std::string> candidates) {
    if (word.empty() || word.size() > kLongestWord) return std::nullopt;
    const std::string* prefixed = nullptr;
    std::size_t prefixCount = 0;
    for (const std::string& candidate : candidates) {
        if (candidate.size() > word.size() && startsWith(candidate, word)) {
            prefixed = &candidate;
            ++prefixCount;
        }
    }
    // A single letter is too little to go on, and several completions are ambiguous; both cases go
    // on to the distance search.
    if (prefixCount == 1 && word.size() >= 2) return *prefixed;

    const std::string* best = nullptr;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        if (candidate.empty() || candidate.size() > kLongestWord) continue;
        const std::size_t distance = editDistance(word, candidate);
        // A third of the longer length, kept within 1 to 3: lengths 5 and 6 allow 2, two-letter
        // words allow 1, and 12 letters allow 3 rather than 4.
        const std::size_t allowed = std::clamp<std::size_t>(std::max(word.size(), candidate.size()) / 3, 1, 3);
        // This comparison is case-sensitive, so "Health" can still be answered with "health" at
        // distance 0.
        if (candidate == word || distance > allowed) continue;
        if (best == nullptr || distance < bestDistance) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

std::string didYouMean(std::string_view word, std::span<const std::string> candidates) {
    const std::optional<std::string> nearest = nearestWord(word, candidates);
    return nearest ? "; did you mean '" + *nearest + "'?" : std::string();
}

}  // namespace tools
