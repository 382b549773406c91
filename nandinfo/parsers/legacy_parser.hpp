// The legacy decoder of the statistics buffer: the FTL counter buffer format
// and key table, into a LegacyStatsContext with its fixed slots.
#pragma once

#include <cstdint>

#include "nandinfo/parsers/legacy_context.hpp"

namespace nandinfo {

// 1 when the records end exactly at the end of the buffer, 0 otherwise; what
// was decoded before a failure stays in the context.
int ASPParseBufferToCxt(LegacyStatsContext* cxt, const void* buffer, std::uint32_t size);

// Frees every node and zero-fills the whole record, slots included.
void ASPReleaseContext(LegacyStatsContext* cxt);

}  // namespace nandinfo
