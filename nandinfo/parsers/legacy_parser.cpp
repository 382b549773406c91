#include "nandinfo/parsers/legacy_parser.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "nandinfo/parsers/context_list.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"
#include "platform/wire.hpp"

namespace nandinfo {

namespace {

// IDs above this one end the buffer as a failure; the ID itself is ordinary.
constexpr std::uint32_t kLastOrdinaryKey = 0x30000000;
constexpr std::uint64_t kWordSize = 8;
constexpr std::uint32_t kReadCountHistoKey = 265;

// Appends one pair; a node that cannot be allocated leaves the pair out, and
// the parse carries on: the slots still hold the counter.
void AddSingleValueToLegacyContext(LegacyStatsContext& cxt, std::string_view prefix, std::string_view name,
                                   std::uint64_t value) {
    detail::appendPair(cxt, prefix, name, value);
}

// Copies a counter into its fixed slot, if it has one.
void storeInSlot(LegacyStatsContext& cxt, std::uint32_t id, std::uint64_t value) {
    const auto low = static_cast<std::uint32_t>(value);
    switch (id) {
        case 53: cxt.exportVersion = low; break;
        case 52: cxt.numVirtualBlocks = low; break;
        case 51: cxt.blocksPerVirtualBlock = low; break;
        case 50: cxt.pagesPerVirtualBlock = low; break;
        case 49: cxt.bytesPerPage = low; break;
        case 7: cxt.hostReads = value; break;
        case 4: cxt.hostWrites = value; break;
        case 48: cxt.numFreeVirtualBlocks = value; break;
        case 17: cxt.wearLevMoves = value; break;
        case 19: cxt.nandReads = value; break;
        case 18: cxt.nandWrites = value; break;
        case 20: cxt.bandErases = value; break;
        case 12: cxt.IND_pool_free = value; break;
        case 13: cxt.IND_pool_count = value; break;
        case 56: cxt.utilFormatTime = value; break;
        case 28: cxt.numSleepOps = value; break;
        case 45: cxt.maxHighEnduranceBlockErases = value; break;
        default: break;
    }
}

// A run's keys are its name followed directly by the index, without the "_"
// that the FTL parser puts between them.
void AddMultipleFieldsToLegacyContext(LegacyStatsContext& cxt, std::uint32_t id, std::string_view name,
                                      std::span<const std::uint8_t> elements, std::uint32_t count) {
    if (id == kReadCountHistoKey) {
        const std::uint32_t histo = std::min<std::uint32_t>(count, std::size(cxt.readCountHisto));
        for (std::uint32_t i = 0; i < histo; ++i)
            cxt.readCountHisto[i] = platform::wire::loadLE64(elements, i * kWordSize);
    }
    detail::appendRun(cxt, name, elements, kWordSize, count);
}

}  // namespace

int ASPParseBufferToCxt(LegacyStatsContext* cxt, const void* buffer, std::uint32_t size) {
    if (cxt == nullptr) return 0;
    cxt->driverVersion = -1;
    if (buffer == nullptr) return 0;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer), size);
    std::uint64_t wordsLeft = bytes.size() / kWordSize;
    if (wordsLeft == 0) return 0;
    // Every pair takes a word of the buffer at least.
    detail::adviseKeptNodes(wordsLeft);

    std::uint64_t word = 0;
    while (wordsLeft != 0) {
        const std::uint64_t header = platform::wire::loadLE64(bytes, word * kWordSize);
        const auto id = static_cast<std::uint32_t>(header);
        const auto n = static_cast<std::uint32_t>(header >> 32);
        if (id > kLastOrdinaryKey || n > wordsLeft - 1) {
            cxt->exportVersion = 0;
            return 0;
        }
        const std::span<const std::uint8_t> elements = bytes.subspan((word + 1) * kWordSize, n * kWordSize);
        word += 1 + std::uint64_t{n};
        wordsLeft -= 1 + std::uint64_t{n};

        if (n == 0) continue;
        const StatsBufferKey* key = findStatsBufferKey(id);
        if (key == nullptr) continue;
        if (key->isRun()) {
            AddMultipleFieldsToLegacyContext(*cxt, id, key->name(), elements, std::min(n, key->count));
        } else {
            const std::uint64_t value = platform::wire::loadLE64(elements, 0);
            storeInSlot(*cxt, id, value);
            AddSingleValueToLegacyContext(*cxt, {}, key->name(), value);
        }
    }
    return 1;
}

void ASPReleaseContext(LegacyStatsContext* cxt) {
    if (cxt == nullptr) return;
    detail::releaseLists(*cxt);
    std::memset(cxt, 0, sizeof(*cxt));
}

}  // namespace nandinfo
