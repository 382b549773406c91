/*
 * Copies the entries whose key a lookup knows into a new dictionary, rounding numbers on request.
 * Both overloads share one loop and supply the lookup, from a built-in whitelist or a dictionary
 * of digit counts.
 */
#include <cstdint>
#include <optional>
#include <string_view>

#include "nandinfo/health/whitelisted.hpp"

namespace nandinfo {
namespace {

// `digitsOf(key)` gives the key's significant digits, or none when the key is
// not whitelisted.
template <typename DigitsOf>
pv::Value filterSigDig(const pv::Value& source, const DigitsOf& digitsOf, std::int32_t round) {
    pv::Value filtered = pv::Dictionary();
    const bool rounding = roundingRequested(round);
    for (const auto& [key, value] : source.entries()) {
        const std::optional<std::uint64_t> digits = digitsOf(key);
        if (!digits) continue;
        // Text and other non-numbers pass unrounded. With 2 digits, 98765 splits into 98 and
        // remainder 765, at least half of 1000, so 99000 is stored.
        if (rounding && value.isNumber())
            filtered.set(key, pv::U64(roundSig(value.asU64(), *digits)));
        else
            filtered.set(key, value);
    }
    return filtered;
}

}  // namespace

pv::Value CreateFilteredDict_SigDig(const pv::Value& source, Whitelist which, std::int32_t round) {
    return filterSigDig(
        source,
        [which](std::string_view key) -> std::optional<std::uint64_t> {
            const int digits = whitelistDigits(which, key);
            // Only a negative count drops the key; 0 keeps it, though a value of 4 then becomes 0.
            if (digits < 0) return std::nullopt;
            return static_cast<std::uint64_t>(digits);
        },
        round);
}

pv::Value CreateFilteredDict_SigDig(const pv::Value& source, const pv::Value& sigDigDict, std::int32_t round) {
    // Neither filtering nor rounding happens here, whatever the flag says.
    if (!sigDigDict) return source;
    return filterSigDig(
        source,
        [&sigDigDict](std::string_view key) -> std::optional<std::uint64_t> {
            const pv::Value digits = sigDigDict.get(key);
            if (!digits) return std::nullopt;
            return digits.asU64();
        },
        round);
}

}  // namespace nandinfo
