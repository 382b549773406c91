// Records of the structured storage log go to the crash-report service's
// structured-data log under one record type.
#pragma once

#include <cstdint>

#include "pv/value.hpp"

namespace nandinfo {

inline constexpr std::uint32_t kStorageStructuredRecordType = 176;

// Hands one record to the structured-data log; the log's answer is not used.
void logStorageStructuredRecord(const pv::Value& record);

}  // namespace nandinfo
