#include "synthetic/validity_list_encoder.hpp"

#include "synthetic/list_encoding.hpp"

namespace nandinfo {

void appendValidityListHeader(std::vector<std::uint8_t>& out, std::uint32_t recordCount, std::uint32_t skipCount) {
    detail::appendLE(out, recordCount, 4);
    detail::appendLE(out, skipCount, 4);
}

void appendValiditySkippedEntry(std::vector<std::uint8_t>& out, std::uint64_t filler) {
    detail::appendLE(out, filler, 8);
}

void appendValidityRecord(std::vector<std::uint8_t>& out, const ValidityRecord& record, std::uint32_t filler) {
    detail::appendLE(out, filler, 4);
    detail::appendLE(out, record.listNumber, 4);
    detail::appendLE(out, static_cast<std::uint32_t>(record.value), 4);
    detail::appendLE(out, filler, 4);
    detail::appendLE(out, filler, 4);
}

std::vector<std::uint8_t> encodeValidityList(std::span<const ValidityRecord> records, std::uint32_t skipCount) {
    std::vector<std::uint8_t> out;
    out.reserve(kValidityListHeaderBytes + kValiditySkippedEntryBytes * skipCount +
                kValidityRecordBytes * records.size());
    appendValidityListHeader(out, static_cast<std::uint32_t>(records.size()), skipCount);
    for (std::uint32_t i = 0; i < skipCount; ++i) appendValiditySkippedEntry(out, 0xFFFFFFFFFFFFFFFFull);
    for (const ValidityRecord& record : records) appendValidityRecord(out, record);
    return out;
}

}  // namespace nandinfo
