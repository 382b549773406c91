// The periodic collection entry point. A daily sampling rule decides whether
// today's full flash data goes to the analytics service (an analytics day) or
// back to the caller for the statistics-aggregation daemon (an aggregation
// day); the MSP and storage-statistics events are sent on every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pv/value.hpp"

namespace nandinfo {

// Markers of the view document standing where a field has no legacy key:
// the view's own rule fills a placeholder field; nothing fills a KX-only one.
inline constexpr std::string_view kNANDInfoSumdPlaceholder = "sumd.key.placeholder";
inline constexpr std::string_view kNANDInfoLogKXOnly = "log.only.to.KX";

// Bits of the options argument. Bit 0: on an analytics day also send the FTL
// events and the legacy views, and return the event payloads. Bit 1: testing,
// skip the sampling and send every event family once.
inline constexpr std::int32_t kNANDInfoOptionLogFTLToKavix = 1;
inline constexpr std::int32_t kNANDInfoOptionTesting = 2;

// The boot identifier that sets the day's phase, and the buffer it is read into.
inline constexpr std::string_view kBootSessionUUIDSetting = "kern.bootsessionuuid";
inline constexpr std::size_t kBootSessionUUIDBufferSize = 100;

// The sampling rule for a boot identifier as read (only its first character
// counts; an empty one counts as 10) and a time in seconds since 1970.
bool isAnalyticsDay(std::string_view bootSessionUUID, double secondsSince1970);
// The same for the current boot and time of the device; a boot identifier
// that cannot be read makes an aggregation day.
bool isAnalyticsDay();

// The collection entry point: the legacy NAND info dictionary on an
// aggregation day, the sent event payloads on an analytics day with bit 0 (or
// with bit 1 on any day), otherwise none. A new dictionary owned by the caller.
pv::Value CopyNANDInfoWithOptions(std::int32_t options);

// The device figures that the legacy views carry besides the legacy keys.
struct LegacyViewFigures {
    std::int64_t available = 0;      // "DiskUsageUserBlocksFree"
    std::int64_t capacity = 0;       // "DiskUsageUserTotalBlocks"
    std::uint64_t swapOutBytes = 0;  // "VMFreezer_NumPhysicalWrites"
};

// The payload of one legacy view: every field of `fieldMap` (field name to
// legacy key or marker) with the legacy dictionary's value under its key, or
// the signed 32-bit 0 when there is none; then the rules of the views at
// positions 0, 1 and 34 of kKavixEvents. A new dictionary.
pv::Value buildLegacyViewPayload(const pv::Value& fieldMap, const pv::Value& legacyInfo, std::size_t viewPosition,
                                 const LegacyViewFigures& figures);

}  // namespace nandinfo
