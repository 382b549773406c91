// The library's source of FTL counters and of the fields derived from them and
// from the device. The FTL counter dictionary is fetched from the controller
// once per library state (once per process, for a program that keeps its
// platform) and then shared; the derived fields are computed afresh on
// every call, because the space figures and the swap-out writes change.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pv/value.hpp"

namespace nandinfo {

// The FTL counter dictionary (counter name to unsigned 64-bit number), or none.
// Shared with the library state's cache: callers do not copy it, and what they add
// to it stays there. A failure leaves the cache empty, so the next call asks the
// controller again.
pv::Value gatherASPFTLData();

// What gatherASPFTLData's dictionary holds under each of `names`: a new
// dictionary of the names it holds, or none where gatherASPFTLData gives none
// (with the same message). It fetches as gatherASPFTLData does, once per
// library state, but makes only these entries while no caller has asked for
// the whole dictionary.
pv::Value gatherASPFTLCounters(std::span<const std::string_view> names);

// A new dictionary of the derived fields. `ftlDict` may be none: then only the
// device-level fields are present, and kNoFTLDictionaryMessage is recorded.
// Never none.
pv::Value gatherASPFTLOtherData(const pv::Value& ftlDict);
inline constexpr const char* kNoFTLDictionaryMessage = "gatherASPFTLOtherData: ftlDict is NULL";

// A new dictionary with at most six derived fields (format weeks, capacity,
// average P/E cycles, host writes, disk fullness). Never none.
pv::Value gatherASPOtherData();

// The user capacity in gigabytes of a capacity in MiB: the next power of two,
// with the 1536 GB size class as the one exception; 0 for no capacity.
std::int32_t GetUserCapacityInGB(std::uint32_t capacityMiB);

}  // namespace nandinfo
