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

// The same decode straight into a dictionary, without a context: the keys,
// their order, the values (unsigned 64-bit numbers), the returned count and
// the recorded messages are those of ASPFTLParseBufferToCxt followed by
// CreateDictFromCxt. Never none. `count` gets what ASPFTLParseBufferToCxt
// would have returned.
// The first decode of a process makes its keys on the spot; later ones take
// them from a table of every key, hashed once per process, which only pays
// from the second decode on.
pv::Value ASPFTLParseBufferToDict(const void* buffer, std::uint32_t size, std::uint32_t& count);

namespace detail {

// Where ASPFTLParseBufferToDict takes its keys from; the two give the same.
enum class FTLDictKeySource { madeOnTheSpot, table };
pv::Value parseFTLBufferToDict(const void* buffer, std::uint32_t size, std::uint32_t& count, FTLDictKeySource keys);

}  // namespace detail

}  // namespace nandinfo
