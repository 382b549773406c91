// Decoder of the FTL counter buffer (statistics tunnel command 13): a sequence
// of little-endian 64-bit words forming records of a header (key ID in the low
// half, element count in the high half) and that many elements.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
// Which messages a decode records: all of them, or only those of values it
// could not store (for a buffer whose run messages checkFTLBuffer recorded).
enum class FTLRunMessages { recorded, alreadyRecorded };
pv::Value parseFTLBufferToDict(const void* buffer, std::uint32_t size, std::uint32_t& count, FTLDictKeySource keys,
                               FTLRunMessages runMessages = FTLRunMessages::recorded);

// For a caller that keeps a buffer and decodes it later, if at all: the count
// ASPFTLParseBufferToDict would return for it, and the messages it would
// record of runs whose length differs from the table's, recorded now in the
// same order. Decodes nothing.
std::uint32_t checkFTLBuffer(const void* buffer, std::uint32_t size);

// ASPFTLParseBufferToDict of a buffer that checkFTLBuffer has checked: the
// same dictionary and count, recording only the messages of values it could
// not store.
pv::Value decodeCheckedFTLBuffer(const void* buffer, std::uint32_t size, std::uint32_t& count);

// What the buffer's dictionary (ASPFTLParseBufferToDict) holds under each of
// `names`, as a dictionary of the names it holds, without making the others:
// for a caller that reads a few counters. Records no message; never none.
pv::Value readFTLCounters(const void* buffer, std::uint32_t size, std::span<const std::string_view> names);

}  // namespace detail

}  // namespace nandinfo
