// Decoder of the FTL counter buffer (statistics tunnel command 13): a sequence
// of little-endian 64-bit words forming records of a header (key ID in the low
// half, element count in the high half) and that many elements.
#pragma once

#include <cstdint>

#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo {

// Appends every known counter of the buffer to the context. Returns the number
// of single counters handled plus the number of run elements stored; 0 means
// nothing was decoded.
std::uint32_t ASPFTLParseBufferToCxt(GenericParserContext* cxt, const void* buffer, std::uint32_t size);

}  // namespace nandinfo
