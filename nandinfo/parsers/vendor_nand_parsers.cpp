/*
 * Fills the common counter record from one bus's raw block by table lookup. Each parser settles
 * only the layout, directly or through another parser, and applyMap copies the word pairs of that
 * layout's map. No state is kept between calls.
 */
#include "nandinfo/parsers/vendor_nand_parsers.hpp"

#include <algorithm>

#include "platform/wire.hpp"
#include "nandinfo/parsers/vendor_nand_maps.hpp"

namespace nandinfo {

namespace {

void applyMap(std::span<const std::uint8_t> block, NandCounterRecord* record, NandCounterLayout layout) {
    if (record == nullptr) return;
    // A bus's block ends at 4096 bytes even when the span runs on into the
    // next bus's block.
    const auto own = block.first(std::min(block.size(), kNandCounterBlockBytes));
    for (const NandCounterWordMap& entry : nandCounterMap(layout)) {
        // An entry aimed past the record's end is dropped, and the remaining entries still apply.
        if (entry.recordWord >= record->words.size()) continue;
        // Maps count 32-bit words but the load takes a byte offset: block word 10 is read at byte
        // 40, and word 1023, at 4092, is a full block's last.
        record->words[entry.recordWord] = platform::wire::loadLE32(own, std::uint64_t{entry.blockWord} * 4);
    }
}

}  // namespace

void parseOnlyAlgoGenericCounters(std::span<const std::uint8_t> block, NandCounterRecord* record) {
    applyMap(block, record, NandCounterLayout::AlgoGeneric);
}

void parseCountersAlgoGeneric(std::span<const std::uint8_t> block, NandCounterRecord* record) {
    parseOnlyAlgoGenericCounters(block, record);
}

void parseOnlyAlgoGenericCountersS4(std::span<const std::uint8_t> block, NandCounterRecord* record) {
    applyMap(block, record, NandCounterLayout::AlgoGenericS4);
}

// Gives the same result as the parser it forwards to, so a change to the AlgoGenericS4 map reaches
// both.
void parseCountersAlgoGenericS4(std::span<const std::uint8_t> block, NandCounterRecord* record) {
    parseOnlyAlgoGenericCountersS4(block, record);
}

void parseCounters1y(std::span<const std::uint8_t> block, NandCounterRecord* record) {
    applyMap(block, record, NandCounterLayout::Counters1y);
}

void parseCounters1xSandisk(std::span<const std::uint8_t> block, NandCounterRecord* record) {
    applyMap(block, record, NandCounterLayout::Counters1xSandisk);
}

void parseCounters1xHynix(std::span<const std::uint8_t> block, NandCounterRecord* record) {
    applyMap(block, record, NandCounterLayout::Counters1xHynix);
}

}  // namespace nandinfo
