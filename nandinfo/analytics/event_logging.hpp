// Analytics event logging: the whitelisted storage counters sent to the
// analytics service as four event families (FTL counters, FTL histograms, one
// event per MSP, storage statistics), each payload restricted to its event's
// KavixConfigDetails field list and sent lazily.
#pragma once

#include <cstdint>
#include <string_view>

#include "nandinfo/health/esr_keys.hpp"  // kESR_MSP_msp_index, kESR_MSP_total_nof_msps
#include "pv/value.hpp"

namespace nandinfo {

inline constexpr std::string_view kEventName_massStorage_NANDInfo_FTLCounters_1 =
    "com.zorva.massStorage.NANDInfo.FTLCounters_1";
inline constexpr std::string_view kEventName_massStorage_NANDInfo_FTLHistograms_1 =
    "com.zorva.massStorage.NANDInfo.FTLHistograms_1";
inline constexpr std::string_view kEventName_massStorage_NANDInfo_MSPCounters_1 =
    "com.zorva.massStorage.NANDInfo.MSPCounters_1";
inline constexpr std::string_view kEventName_massStorage_NANDInfo_StorageStats_1 =
    "com.zorva.massStorage.NANDInfo.StorageStats_1";

// Type 0 sends all three families, 1 the FTL events, 2 the MSP events, 3 the
// storage-statistics event. The payloads that were taken, merged into one
// dictionary; none for any other type or when send-lazily is unavailable.
pv::Value createAndLogNANDFieldsToKavix(std::uint32_t type);

// Each sends its family and returns what was taken, or none when its
// whitelisted source is missing. The MSP result keeps each taken payload under
// "msp_index", so the last taken MSP's payload is the one that remains.
pv::Value createAndLogFTLFieldsToKavixForEvent();
pv::Value createAndLogMSPFieldsToKavixForEvent();
pv::Value createAndLogStorageStatsToKavixForEvent();

}  // namespace nandinfo
