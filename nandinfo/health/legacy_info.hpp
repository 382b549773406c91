// The legacy NAND info dictionary: the library's older, general-purpose query.
// It loads the legacy statistics buffer and returns one flat dictionary under
// "com.zorva.NANDInfo." keys: geometry, logical and physical operation counts,
// the node pool, format age, wear figures, the reads-before-erasure histogram,
// the intermediate partition size, boot-block maintenance counters, purgeable
// bytes, and every other counter the keyMap knows, under its exported key.
// Also the controller's content-deletion recommendation.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/parsers/legacy_context.hpp"
#include "pv/value.hpp"

namespace nandinfo {

// Keys of the dictionary; the comment names each entry's number type.
inline constexpr std::string_view kNANDInfoExportVersionKey = "com.zorva.NANDInfo.ExportVersion";        // i32
inline constexpr std::string_view kNANDInfoDriverVersionKey = "com.zorva.NANDInfo.DriverVersion";        // i32
inline constexpr std::string_view kNANDInfoDemoModeKey = "com.zorva.NANDInfo.DemoMode";                  // i64, 0 or 1
inline constexpr std::string_view kNANDInfoNumVirtualBlocksKey = "com.zorva.NANDInfo.NumVirtualBlocks";  // i32
inline constexpr std::string_view kNANDInfoPagesPerVirtualBlockKey = "com.zorva.NANDInfo.PagesPerVirtualBlock";  // i32
inline constexpr std::string_view kNANDInfoBytesPerPageKey = "com.zorva.NANDInfo.BytesPerPage";                  // i32
inline constexpr std::string_view kNANDInfoNumLogicalReadsKey = "com.zorva.NANDInfo.NumLogicalReads";            // i64
inline constexpr std::string_view kNANDInfoNumLogicalWritesKey = "com.zorva.NANDInfo.NumLogicalWrites";          // i64
inline constexpr std::string_view kNANDInfoNumFreeVirtualBlocksKey = "com.zorva.NANDInfo.NumFreeVirtualBlocks";  // i64
inline constexpr std::string_view kNANDInfoNumWearLevelOpsKey = "com.zorva.NANDInfo.NumWearLevelOps";            // i64
inline constexpr std::string_view kNANDInfoNumPhysicalReadsKey = "com.zorva.NANDInfo.NumPhysicalReads";          // i64
inline constexpr std::string_view kNANDInfoNumPhysicalWritesKey = "com.zorva.NANDInfo.NumPhysicalWrites";        // i64
inline constexpr std::string_view kNANDInfoNumPhysicalErasesKey = "com.zorva.NANDInfo.NumPhysicalErases";        // i64
inline constexpr std::string_view kNANDInfoNumNodesFreeKey = "com.zorva.NANDInfo.NodesFree";                     // i64
inline constexpr std::string_view kNANDInfoNumNodesTotalKey = "com.zorva.NANDInfo.NodesTotal";                   // i64
// Whole weeks since 2000, whatever the key says.
inline constexpr std::string_view kNANDInfoFormatWeeksSince2000Key = "com.zorva.NANDInfo.formatDaysSince2000";  // i64
inline constexpr std::string_view kNANDInfoNumSleepOpsKey = "com.zorva.NANDInfo.NumSleepOps";                   // i64
inline constexpr std::string_view kNANDInfoHighEnduranceBlockEraseCountKey =
    "com.zorva.NANDInfo.HighEnduranceBlockEraseCount";                                                          // i64
inline constexpr std::string_view kNANDInfoBlocksPerVirtualBlock = "com.zorva.NANDInfo.BlocksPerVirtualBlock";  // i32
// i64 each, from the five reads-before-erasure histogram slots in order.
inline constexpr std::array<std::string_view, 5> kNANDInfoReadsBeforeErasureKeys{
    "com.zorva.NANDInfo.ReadsBeforeErasure0",      "com.zorva.NANDInfo.ReadsBeforeErasure50000",
    "com.zorva.NANDInfo.ReadsBeforeErasure100000", "com.zorva.NANDInfo.ReadsBeforeErasure150000",
    "com.zorva.NANDInfo.ReadsBeforeErasure200000",
};
inline constexpr std::string_view kNANDInfoIntermediatePartitionSizeKey =
    "com.zorva.NANDInfo.IntermediatePartitionSize";  // i64
inline constexpr std::string_view kNANDInfoNumMaintenanceRequestsKey =
    "com.zorva.NANDInfo.NumMaintenanceRequests";  // i64
inline constexpr std::string_view kNANDInfoMaintenanceFailedReadKey =
    "com.zorva.NANDInfo.MaintenanceRequestsFailedRead";  // i64
inline constexpr std::string_view kNANDInfoMaintenanceFailedProgKey =
    "com.zorva.NANDInfo.MaintenanceRequestsFailedProg";  // i64
inline constexpr std::string_view kNANDInfoMaintenanceFailedEraseKey =
    "com.zorva.NANDInfo.MaintenanceRequestsFailedErase";  // i64
// The purgeable-space service's numbers, unchanged.
inline constexpr std::string_view kNANDInfoCacheDeleteTotalPurgeableKey =
    "com.zorva.NANDInfo.CacheDelete.TotalPurgeableBytes";
inline constexpr std::string_view kNANDInfoCacheDeleteTotalNonPurgeableKey =
    "com.zorva.NANDInfo.CacheDelete.TotalNonPurgeableBytes";
// The error dictionary: both strings.
inline constexpr std::string_view kNANDInfoErrorKey = "com.zorva.NANDInfo.Error";
inline constexpr std::string_view kNANDInfoErrorMessageKey = "com.zorva.NANDInfo.ErrorMessage";

// Exported for consumers; the library itself writes none of these
// (kNANDInfoVMFreezerNumPhysicalWritesKey and kNANDInfoCacheDeleteErrorKey
// come from esr_keys.hpp).
inline constexpr std::string_view kNANDInfoVMFreezerErrorKey = "com.zorva.NANDInfo.VMFreezer.Error";
inline constexpr std::string_view kNANDInfoVMFreezerErrorMessageKey = "com.zorva.NANDInfo.VMFreezer.ErrorMessage";
inline constexpr std::string_view kNANDInfoCacheDeleteErrorMessageKey = "com.zorva.NANDInfo.CacheDelete.ErrorMessage";

// Signed 32-bit integers of the same family.
inline constexpr std::int32_t kOne = 1;
inline constexpr std::int32_t kMinusOne = -1;
inline constexpr std::int32_t kZero = 0;

// The dictionary of a loaded context. With `forStructuredLog` set the export
// version, driver version and demo-mode entries are left out. A new
// dictionary owned by the caller.
pv::Value createNANDInfoDictionary(const LegacyStatsContext& cxt, bool forStructuredLog);

// The legacy NAND info dictionary with the purgeable-space entries, or the
// error dictionary ("com.zorva.NANDInfo.Error" = "1",
// "com.zorva.NANDInfo.ErrorMessage" = "Unable to parse buffer") when the
// buffer could not be loaded. A new dictionary owned by the caller, never none.
pv::Value CopyNANDInfo();

// A boolean value: true when the controller recommends deleting content to
// free flash space; false on every failure and on controllers without the query.
pv::Value NandRecommendsContentDeletion();

}  // namespace nandinfo
