// Short storage health summaries for three audiences: service (the storage
// reporter shows it), internal lab use and software-update decisions. Each is
// cut from one health dictionary that reduces groups of FTL counters to their
// maxima, so every audience sees the same figures.
#pragma once

#include <string_view>

#include "pv/value.hpp"

namespace nandinfo {

// Common prefix of the health keys; no function uses it itself.
inline constexpr std::string_view kNANDHealthInfoPrefix = "com.zorva.NANDInfo.Health.";
inline constexpr std::string_view kNANDHealthInfoMaxPercentUsed = "com.zorva.NANDInfo.Health.MaxPercentageNANDUsed";
inline constexpr std::string_view kNANDHealthInfoMaxE2EErrors = "com.zorva.NANDInfo.Health.MaxE2EErrors";
inline constexpr std::string_view kNANDHealthInfoHostReadErrors = "com.zorva.NANDInfo.Health.HostReadErrors";
inline constexpr std::string_view kNANDHealthInfoIsNANDRefurbishable = "com.zorva.NANDInfo.Health.IsNANDRefurbishable";
inline constexpr std::string_view kNANDHealthInfoIsNANDRetirable = "com.zorva.NANDInfo.Health.IsNANDRetirable";
inline constexpr std::string_view kNANDHealthInfoNumGrownBadBlocks = "com.zorva.NANDInfo.Health.NumGrownBadBlocks";
inline constexpr std::string_view kNANDHealthInfoSpareAvailablePercent =
    "com.zorva.NANDInfo.Health.SpareAvailablePercent";

// The health dictionary: the three group maxima (signed 64-bit, at least 0)
// and the grown-bad-block and spare-available counters as the FTL gave them.
// Empty, never none, when the FTL counters cannot be gathered.
pv::Value gatherNANDHealthInfo();

// Service summary: the three maxima and the grown bad blocks, then
// IsNANDRefurbishable (signed 32-bit 1) and "ESR_APIErrorMessage" (the first
// error message of the process, or "NA"). A new dictionary; none only when
// no health dictionary could be produced.
pv::Value CopyDravonNANDInfo();
// Lab summary: the service figures plus the spare-available percentage, then
// IsNANDRetirable (signed 32-bit 0 or 1) and "ESR_APIErrorMessage".
pv::Value CopyInternalLabNANDInfo();
// Software-update summary: the service figures alone.
pv::Value CopyOTANANDInfo();

// A new dictionary of the source's entries whose key is one of the strings of
// `keys`, in the source's order, the values shared rather than copied. With
// none for `keys` the source itself comes back; a source that is none (or not
// a dictionary) gives a new empty dictionary.
pv::Value CreateFilteredDict(const pv::Value& source, const pv::Value& keys);

}  // namespace nandinfo
