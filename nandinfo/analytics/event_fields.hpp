// KavixConfigDetails: the fields that each analytics event may carry. A payload
// keeps exactly the entries of its source whose key is in the event's list.
// The data lives in event_fields.cpp, written by scripts/gen_tables.py.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "nandinfo/util/pooled_text.hpp"

namespace nandinfo {

enum class KavixEvent : std::uint8_t {
    FTLCounters,    // "com.zorva.massStorage.NANDInfo.FTLCounters_1", 365 fields
    FTLHistograms,  // "com.zorva.massStorage.NANDInfo.FTLHistograms_1", 749 fields
    MSPCounters,    // "com.zorva.massStorage.NANDInfo.MSPCounters_1", 295 fields
    StorageStats,   // "com.zorva.massStorage.NANDInfo.StorageStats_1", 17 fields
};

struct KavixEventFieldList {
    std::string_view eventName;
    // In list order; every list ends with "Count", which no source holds.
    PooledTexts fields;
    // Hash index on the field names (nandinfo/util/static_hash.hpp).
    std::span<const std::int16_t> slots;
};

// The four events in the order of the KavixEvent enumerators.
std::span<const KavixEventFieldList> kavixConfigDetails() noexcept;

// The event's field list, or null for a value outside the enumeration.
const KavixEventFieldList* kavixEventFieldList(KavixEvent event) noexcept;

// Whether the event's payload may carry this field.
bool kavixEventHasField(KavixEvent event, std::string_view field) noexcept;

}  // namespace nandinfo
