// Writers of the controller's snapshot formats, for tests, fuzz seeds and the
// synthetic controller: fixed-layout records, records of a described layout
// word by word, and snapshot headers with their field tables. Everything is
// little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "nandinfo/parsers/snapshot_record.hpp"

namespace nandinfo {

void appendSnapshotRecord(std::vector<std::uint8_t>& out, const SnapshotRecord& record);

// Writes `value` at `offset` of a record being built, growing it as needed.
void putSnapshotWord(std::vector<std::uint8_t>& record, std::uint64_t offset, std::uint32_t value);

struct SnapshotFieldInput {
    std::uint16_t type = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    // At most 16 bytes are written; a text of 16 has no terminating zero.
    std::string format;
};

struct SnapshotHeaderInput {
    std::uint32_t version = kSnapshotTitledVersion;
    std::uint32_t recordSize = 0;
    std::uint32_t recordCount = 0;
    std::string title;
    std::vector<SnapshotFieldInput> fields;
    // The count the table states, when it is not the number of fields given.
    std::optional<std::uint32_t> statedFieldCount;
    // Where the table is said to start, when not right after the title.
    std::optional<std::uint32_t> fieldTableOffset;
};

// The fixed fields, the title with its zero byte, padding to a 4-byte
// boundary, then the field table (at the stated offset when one is given,
// the header growing to reach it).
std::vector<std::uint8_t> encodeSnapshotHeader(const SnapshotHeaderInput& headerInput);

// A field table that describes SnapshotRecord and prints each record as the
// fixed-layout formatter prints its lines.
std::vector<SnapshotFieldInput> snapshotRecordLayoutFields();

// A record of a busy but healthy interval; `index` advances the timestamp
// and varies the traffic. The same index and seed give the same record.
SnapshotRecord plausibleSnapshotRecord(std::uint32_t index, std::uint64_t seed);

// `records` plausible records from index 0 on, back to back.
std::vector<std::uint8_t> plausibleSnapshotBuffer(std::uint32_t records, std::uint64_t seed);

// A header of `version` for `records` records of the fixed layout, with a
// field table that prints them as the fixed-layout formatter does.
std::vector<std::uint8_t> plausibleSnapshotHeader(std::uint32_t records, std::uint32_t version);

}  // namespace nandinfo
