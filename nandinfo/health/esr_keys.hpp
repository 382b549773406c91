// Keys of the fields that the library derives from the FTL counters and from
// the device, each exported under its own constant so that consumers of the
// result dictionaries never spell the text themselves.
#pragma once

#include <string_view>

namespace nandinfo {

inline constexpr std::string_view kESR_intermediatePartitionSize = "ESR_intermediatePartitionSize";
inline constexpr std::string_view kESR_storeDemoMode = "ESR_storeDemoMode";
inline constexpr std::string_view kESR_VMFreezer_bytesWritten = "ESR_VMFreezer_bytesWritten";
inline constexpr std::string_view kESR_APIErrorMessage = "ESR_APIErrorMessage";
// No producer: only whitelists and views list it.
inline constexpr std::string_view kESR_APIErrorCode = "ESR_APIErrorCode";
inline constexpr std::string_view kESR_DQ_Diskfullness_BP = "ESR_DQ_Diskfullness_BP";
inline constexpr std::string_view kESR_DQ_Capacity_GB = "ESR_DQ_Capacity_GB";
inline constexpr std::string_view kESR_averageTLCPECycles = "ESR_averageTLCPECycles";
inline constexpr std::string_view kESR_averageSLCPECycles = "ESR_averageSLCPECycles";
inline constexpr std::string_view kESR_hostWrites = "ESR_hostWrites";
inline constexpr std::string_view kESR_formatWeeksSince2000 = "ESR_formatWeeksSince2000";
inline constexpr std::string_view kESR_CacheDelete_totalPurgeable = "ESR_CacheDelete_totalPurgeable";
inline constexpr std::string_view kESR_CacheDelete_totalNonPurgeable = "ESR_CacheDelete_totalNonPurgeable";
inline constexpr std::string_view kESR_mspBootBlockReadFails_main = "ESR_mspBootBlockReadFails_main";
inline constexpr std::string_view kESR_mspBootBlockReadFails_backup = "ESR_mspBootBlockReadFails_backup";
inline constexpr std::string_view kESR_mspBootBlockProgFails_main = "ESR_mspBootBlockProgFails_main";
inline constexpr std::string_view kESR_mspBootBlockProgFails_backup = "ESR_mspBootBlockProgFails_backup";
inline constexpr std::string_view kESR_mspBootBlockEraseFails_main = "ESR_mspBootBlockEraseFails_main";
inline constexpr std::string_view kESR_mspBootBlockEraseFails_backup = "ESR_mspBootBlockEraseFails_backup";
inline constexpr std::string_view kESR_numBootBlockRefreshes_max = "ESR_numBootBlockRefreshes_max";
inline constexpr std::string_view kESR_MSP_msp_index = "msp_index";
inline constexpr std::string_view kESR_MSP_total_nof_msps = "total_nof_msps";

// The swap-out thread's bytes written go under this key as well as under
// kESR_VMFreezer_bytesWritten, for consumers of the older key family.
inline constexpr std::string_view kNANDInfoVMFreezerNumPhysicalWritesKey =
    "com.zorva.NANDInfo.VMFreezer.NumPhysicalWrites";
// A purgeable-space result carrying this entry is an error report, not figures.
inline constexpr std::string_view kNANDInfoCacheDeleteErrorKey = "com.zorva.NANDInfo.CacheDelete.Error";

}  // namespace nandinfo
