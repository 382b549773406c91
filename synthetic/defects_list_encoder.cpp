/*
 * Serializes defect entries field by field, so the bytes do not depend on the struct's own padding
 * or the machine's byte order. The whole-list writer puts the header first and then appends the
 * entries in the order given.
 */
#include "synthetic/defects_list_encoder.hpp"

#include "platform/wire.hpp"

namespace nandinfo {

void appendDefectsListHeader(std::vector<std::uint8_t>& out, std::uint32_t factoryCount, std::uint32_t entryCount) {
    platform::wire::appendLE(out, 0, 4);
    platform::wire::appendLE(out, factoryCount, 4);
    platform::wire::appendLE(out, entryCount, 4);
}

void appendDefectEntry(std::vector<std::uint8_t>& out, const DefectEntry& entry) {
    platform::wire::appendLE(out, entry.bus, 2);
    platform::wire::appendLE(out, entry.ce, 2);
    platform::wire::appendLE(out, entry.cau, 4);
    platform::wire::appendLE(out, entry.block, 4);
    platform::wire::appendLE(out, entry.cycle, 4);
    platform::wire::appendLE(out, entry.reason, 4);
    platform::wire::appendLE(out, entry.page, 4);
    platform::wire::appendLE(out, static_cast<std::uint8_t>(entry.temperature), 1);
    // The fields so far end at byte 25; three zero bytes put defectMode at offset 28 and end the
    // entry at 32.
    platform::wire::appendLE(out, 0, 3);
    platform::wire::appendLE(out, entry.defectMode, 4);
}

std::vector<std::uint8_t> encodeDefectsList(std::uint32_t factoryCount, std::span<const DefectEntry> entries) {
    std::vector<std::uint8_t> out;
    // Two entries reserve 12 + 2 * 32 = 76 bytes, exactly what is appended.
    out.reserve(kDefectsListHeaderBytes + kDefectEntryBytes * entries.size());
    appendDefectsListHeader(out, factoryCount, static_cast<std::uint32_t>(entries.size()));
    for (const DefectEntry& entry : entries) appendDefectEntry(out, entry);
    return out;
}

}  // namespace nandinfo
