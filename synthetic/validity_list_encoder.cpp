/*
 * Builds the list by appending each part to the end of a vector in its order in the format.
 * encodeValidityList chains the three append functions, while callers using them alone must keep
 * the counts and the entries in step themselves.
 */
#include "synthetic/validity_list_encoder.hpp"

#include "platform/wire.hpp"

namespace nandinfo {

void appendValidityListHeader(std::vector<std::uint8_t>& out, std::uint32_t recordCount, std::uint32_t skipCount) {
    platform::wire::appendLE(out, recordCount, 4);
    platform::wire::appendLE(out, skipCount, 4);
}

void appendValiditySkippedEntry(std::vector<std::uint8_t>& out, std::uint64_t filler) {
    platform::wire::appendLE(out, filler, 8);
}

void appendValidityRecord(std::vector<std::uint8_t>& out, const ValidityRecord& record, std::uint32_t filler) {
    platform::wire::appendLE(out, filler, 4);
    platform::wire::appendLE(out, record.listNumber, 4);
    // The cast keeps the bit pattern of a negative value: -1 becomes FF FF FF FF.
    platform::wire::appendLE(out, static_cast<std::uint32_t>(record.value), 4);
    platform::wire::appendLE(out, filler, 4);
    platform::wire::appendLE(out, filler, 4);
}

std::vector<std::uint8_t> encodeValidityList(std::span<const ValidityRecord> records, std::uint32_t skipCount) {
    std::vector<std::uint8_t> out;
    // One skipped entry and two records take 8 + 8 + 40 = 56 bytes.
    out.reserve(kValidityListHeaderBytes + kValiditySkippedEntryBytes * skipCount +
                kValidityRecordBytes * records.size());
    appendValidityListHeader(out, static_cast<std::uint32_t>(records.size()), skipCount);
    for (std::uint32_t i = 0; i < skipCount; ++i) appendValiditySkippedEntry(out, 0xFFFFFFFFFFFFFFFFull);
    for (const ValidityRecord& record : records) appendValidityRecord(out, record);
    return out;
}

}  // namespace nandinfo
