// Decoder of one MSP statistics buffer: byte-wise entries of a 16-bit key, a
// 16-bit data length and 4-byte little-endian elements.
#pragma once

#include <cstdint>

#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo {

// Appends every known counter of the buffer to the context. Returns the number
// of values added; 0 when nothing was added or the buffer was rejected.
std::uint32_t ASPMSPParseBufferToCxt(GenericParserContext* cxt, const void* buffer, std::int32_t length);

}  // namespace nandinfo
