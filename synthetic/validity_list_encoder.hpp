// Writer of the validity list (band statistics, tunnel command 11): a record
// count C and a skip count S, S skipped 8-byte entries, then C records of 20
// bytes whose list number sits at offset 4 and value at offset 8, all
// little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nandinfo {

struct ValidityRecord {
    std::uint32_t listNumber;
    std::int32_t value;
};

inline constexpr std::uint64_t kValidityListHeaderBytes = 8;
inline constexpr std::uint64_t kValiditySkippedEntryBytes = 8;
inline constexpr std::uint64_t kValidityRecordBytes = 20;

// The two counts alone, for lists that the caller completes or cuts short.
void appendValidityListHeader(std::vector<std::uint8_t>& out, std::uint32_t recordCount, std::uint32_t skipCount);

// One skipped entry (its content is never read; `filler` makes it visible).
void appendValiditySkippedEntry(std::vector<std::uint8_t>& out, std::uint64_t filler);

// One record; the three words that are not read carry `filler`.
void appendValidityRecord(std::vector<std::uint8_t>& out, const ValidityRecord& record, std::uint32_t filler = 0);

// A whole list: counts that match what follows, `skipCount` skipped entries,
// then the records in order.
std::vector<std::uint8_t> encodeValidityList(std::span<const ValidityRecord> records, std::uint32_t skipCount = 0);

}  // namespace nandinfo
