// The three significant-digit whitelists: the keys that the whitelisted queries
// let out of the library, each with the number of significant digits it is
// rounded to on request. The data lives in whitelists.cpp, written by
// scripts/gen_tables.py.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "nandinfo/util/pooled_text.hpp"

namespace nandinfo {

enum class Whitelist : std::uint8_t {
    RawNANDFTLCounters,  // WhitelistedRawNANDFTLCounters_SigDigDict, 1110 keys
    RawNANDMSPCounters,  // WhitelistedRawNANDMSPCounters_SigDigDict, 261 keys, applied to each MSP
    StorageStats,        // WhitelistedStorageStats_SigDigDict, 16 keys
};

namespace detail {
// The character pool of the three lists' keys (whitelists.cpp).
extern const char kWhitelistText[];
}  // namespace detail

struct WhitelistEntry {
    PooledText keyText;  // in detail::kWhitelistText
    std::int32_t digits;

    std::string_view key() const noexcept { return keyText.in(detail::kWhitelistText); }
};

// The whitelist's entries in list order (by digit count for the two counter
// lists); empty for a value outside the enumeration.
std::span<const WhitelistEntry> whitelistEntries(Whitelist which) noexcept;

// The key's significant-digit count, or -1 when the key is not whitelisted.
int whitelistDigits(Whitelist which, std::string_view key) noexcept;

}  // namespace nandinfo
