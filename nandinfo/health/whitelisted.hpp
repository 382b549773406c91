// Storage counters restricted to fixed whitelists, each value optionally
// rounded to the significant digits its whitelist gives the key. A key that is
// not whitelisted never leaves the library through these queries.
#pragma once

#include <cstdint>

#include "nandinfo/health/round_sig.hpp"
#include "nandinfo/health/whitelists.hpp"
#include "pv/value.hpp"

namespace nandinfo {

// Each takes the rounding flag (values are rounded when its low byte is
// non-zero) and returns a new dictionary, never none, carrying
// "ESR_APIErrorMessage": the library's first error message or "NA".
//
// The FTL counters with the derived fields. The derived fields are merged into
// the cached FTL counter dictionary, which keeps them from then on.
pv::Value CopyWhitelistedNANDFTLInfo(std::int32_t round);
// One dictionary per MSP under "0", "1", ...: its whitelisted counters, then
// the six device-level derived fields, unrounded.
pv::Value CopyWhitelistedNANDMSPInfo(std::int32_t round);
// The six device-level derived fields and the nine firmware image counters.
pv::Value CopyWhitelistedStorageStats(std::int32_t round);

// True when the flag asks for rounding: its low byte is non-zero.
constexpr bool roundingRequested(std::int32_t round) noexcept {
    return (static_cast<std::uint32_t>(round) & 0xFFu) != 0;
}

// A new dictionary of the source's entries whose key the whitelist holds,
// numbers rounded to the key's digits as unsigned 64-bit numbers when the flag
// asks for it, everything else unchanged. A none source gives an empty
// dictionary.
pv::Value CreateFilteredDict_SigDig(const pv::Value& source, Whitelist which, std::int32_t round);
// The same with a significant-digit dictionary (key to digit count); with none
// in place of it, the source itself comes back.
pv::Value CreateFilteredDict_SigDig(const pv::Value& source, const pv::Value& sigDigDict, std::int32_t round);

// The whitelists as dictionaries from key to signed 32-bit digit count, built
// once on first use and shared by every caller: treat them as constants.
const pv::Value& WhitelistedRawNANDFTLCounters_SigDigDict();
const pv::Value& WhitelistedRawNANDMSPCounters_SigDigDict();
const pv::Value& WhitelistedStorageStats_SigDigDict();

}  // namespace nandinfo
