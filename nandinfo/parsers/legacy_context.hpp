// The legacy statistics context: the four list fields of the generic context,
// then fixed slots that a few counters of the statistics buffer are copied
// into. Provided zero-filled by the caller and emptied with ASPReleaseContext.
#pragma once

#include <cstdint>

#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo {

struct LegacyStatsContext {
    ContextNode* keyHead;
    ContextNode* keyTail;
    ContextNode* valueHead;
    ContextNode* valueTail;

    // Cleared when decoding fails at an end marker or a truncated record.
    std::uint32_t exportVersion;
    // Not in the buffer: -1 after every parse.
    std::int32_t driverVersion;
    // The 32-bit slots receive the low 32 bits of their counter.
    std::uint32_t numVirtualBlocks;
    std::uint32_t blocksPerVirtualBlock;
    std::uint32_t pagesPerVirtualBlock;
    std::uint32_t bytesPerPage;
    std::uint64_t hostReads;
    std::uint64_t hostWrites;
    std::uint64_t numFreeVirtualBlocks;
    std::uint64_t wearLevMoves;
    std::uint64_t nandReads;
    std::uint64_t nandWrites;
    std::uint64_t bandErases;
    std::uint64_t IND_pool_free;
    std::uint64_t IND_pool_count;
    std::uint64_t utilFormatTime;
    std::uint64_t numSleepOps;
    std::uint64_t maxHighEnduranceBlockErases;
    std::uint64_t readCountHisto[5];
};

}  // namespace nandinfo
