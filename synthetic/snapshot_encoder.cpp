/*
 * Builds snapshot records and headers as little-endian bytes, either from values the caller gives
 * or from figures drawn from a seed. The header encoder lays out fixed fields, title and padding
 * first, because the field table goes by default where they end. Made-up records draw each figure
 * in turn from one running state, so the order of the draws is part of the result. The buffer
 * writer chains such records, and the matching header writer pairs the table describing their
 * layout with the same header encoder.
 */
#include "synthetic/snapshot_encoder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

#include "platform/wire.hpp"

namespace nandinfo {
namespace {

using platform::wire::appendLE;

// Stores into `out`, growing it with zeros to hold the bytes first.
void putLE(std::vector<std::uint8_t>& out, std::uint64_t offset, std::uint64_t value, std::size_t width) {
    // Growth happens only when the end is too short, so a write inside the existing bytes replaces
    // them and changes no size.
    if (out.size() < offset + width) out.resize(static_cast<std::size_t>(offset + width), 0);
    platform::wire::storeLE(out, offset, value, width);
}

// A small mixing step, so neighbouring indexes and seeds read differently.
std::uint64_t mix(std::uint64_t x) {
    // Zero maps to zero here, which is why between() adds a constant to the state before mixing.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    return x ^ (x >> 33);
}

// Draws from low to high, both included, and moves `state` on, so each call depends on the calls
// before it. Needs low <= high. The span is computed in 64 bits: for 0 to 4294967295 it would wrap
// to zero in 32 bits and the remainder would divide by zero.
std::uint32_t between(std::uint64_t& state, std::uint32_t low, std::uint32_t high) {
    state = mix(state + 0x9e3779b97f4a7c15ull);
    return low + static_cast<std::uint32_t>(state % (std::uint64_t{high} - low + 1));
}

}  // namespace

void appendSnapshotRecord(std::vector<std::uint8_t>& out, const SnapshotRecord& record) {
    // The cast compiles only while the record is trivially copyable and exactly
    // kSnapshotRecordSize bytes. Going word by word gives the same bytes on any host only if the
    // record consists of 32-bit fields.
    const auto words = std::bit_cast<std::array<std::uint32_t, kSnapshotRecordSize / 4>>(record);
    for (const std::uint32_t word : words) appendLE(out, word, 4);
}

// Words may be put in any order; a gap left by a higher offset reads as zero until it is written.
void putSnapshotWord(std::vector<std::uint8_t>& record, std::uint64_t offset, std::uint32_t value) {
    putLE(record, offset, value, 4);
}

std::vector<std::uint8_t> encodeSnapshotHeader(const SnapshotHeaderInput& headerInput) {
    std::vector<std::uint8_t> out(kSnapshotHeaderTitleOffset, 0);
    putLE(out, offsetof(SnapshotHeader, version), headerInput.version, 4);
    putLE(out, offsetof(SnapshotHeader, recordSize), headerInput.recordSize, 4);
    putLE(out, offsetof(SnapshotHeader, recordCount), headerInput.recordCount, 4);
    out.insert(out.end(), headerInput.title.begin(), headerInput.title.end());
    out.push_back(0);
    // Rounds up to a multiple of four: 37 bytes become 40, and 40 stay 40.
    out.resize((out.size() + 3) / 4 * 4, 0);

    // Must come after the padding, since the default is the size reached so far. A given offset is
    // taken as it is, without rounding.
    const std::uint64_t table = headerInput.fieldTableOffset.value_or(static_cast<std::uint32_t>(out.size()));
    putLE(out, offsetof(SnapshotHeader, fieldTableOffset), table, 4);
    // A stated count changes only this word; the loop below still writes every field in the input.
    const std::uint32_t count =
        headerInput.statedFieldCount.value_or(static_cast<std::uint32_t>(headerInput.fields.size()));
    putLE(out, table, count, 4);
    // Writing the second word, though it is zero, makes the buffer long enough for it even when
    // there are no fields.
    putLE(out, table + 4, 0, 4);
    std::uint64_t at = table + kSnapshotFieldTableHeaderSize;
    for (const SnapshotFieldInput& field : headerInput.fields) {
        putLE(out, at + offsetof(SnapshotFieldDescriptor, type), field.type, 2);
        putLE(out, at + offsetof(SnapshotFieldDescriptor, offset), field.offset, 4);
        putLE(out, at + offsetof(SnapshotFieldDescriptor, length), field.length, 4);
        const std::uint64_t format = at + offsetof(SnapshotFieldDescriptor, format);
        // The copy below goes through an iterator and cannot grow the vector, so all bytes of the
        // format must exist first. New bytes are zero, which ends a shorter text.
        out.resize(std::max<std::size_t>(out.size(), static_cast<std::size_t>(format + kSnapshotFormatSize)), 0);
        const std::size_t n = std::min(field.format.size(), kSnapshotFormatSize);
        std::copy_n(field.format.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(format));
        at += sizeof(SnapshotFieldDescriptor);
    }
    return out;
}

std::vector<SnapshotFieldInput> snapshotRecordLayoutFields() {
    constexpr std::uint16_t value = static_cast<std::uint16_t>(SnapshotFieldType::value);
    constexpr std::uint16_t ms = static_cast<std::uint16_t>(SnapshotFieldType::milliseconds);
    constexpr std::uint16_t stats = static_cast<std::uint16_t>(SnapshotFieldType::priorityStats);
    constexpr std::uint32_t statsLength = sizeof(SnapshotPriorityStats) * kSnapshotPriorityCount;
    using R = SnapshotRecord;
    // The order is that of the printed line, not of the record's memory. An entry starting with a
    // slash continues the one before it: fragments 7 and high water 12 print as " BF= 7/12".
    return {
        {value, offsetof(R, timestamp), 0, "T=%04u"},
        {value, offsetof(R, erasedBands), 0, " E=%02u"},
        {value, offsetof(R, hostReads), 0, " HR=%4u"},
        {value, offsetof(R, hostWrites), 0, " HW=%4u"},
        {value, offsetof(R, nandReads), 0, " NR=%4u"},
        {value, offsetof(R, nandWrites), 0, " NW=%4u"},
        {ms, offsetof(R, hysteresisTime), 0, " TH=%8u.%02u"},
        {value, offsetof(R, gcSectors), 0, " GC=%4u"},
        {value, offsetof(R, wearLevelBands), 0, " W=%2u"},
        {value, offsetof(R, intermediateBandsPendingErase), 0, " BI=%3u"},
        {value, offsetof(R, userBandsPendingErase), 0, " BU=%3u"},
        {value, offsetof(R, freeNodes), 0, " V=%5u"},
        {value, offsetof(R, bufferFragments), 0, " BF=%2u"},
        {value, offsetof(R, bufferHighWater), 0, "/%2u"},
        {value, offsetof(R, preemptPercent), 0, " P=%2u"},
        {value, offsetof(R, qosDelaysNormal), 0, " H=%2u"},
        {value, offsetof(R, qosDelaysExtreme), 0, "/%2u"},
        {value, offsetof(R, expediteSuccesses), 0, " X=%2u"},
        {value, offsetof(R, expediteFailures), 0, "/%2u"},
        {value, offsetof(R, oldestCommandAge), 0, " L=%3u"},
        {value, offsetof(R, qosInterval), 0, "/%3u"},
        {value, offsetof(R, hostTagsMin), 0, " C=%2u"},
        {value, offsetof(R, hostTagsMax), 0, "/%2u"},
        {value, offsetof(R, freeSegments), 0, " S=%4u"},
        {value, offsetof(R, hostUnmapSectors), 0, " U=%8u"},
        {stats, offsetof(R, readStats), statsLength, " R%s="},
        {stats, offsetof(R, writeStats), statsLength, " W%s="},
    };
}

SnapshotRecord plausibleSnapshotRecord(std::uint32_t index, std::uint64_t seed) {
    // The index goes into both halves of the word, so neighbouring records start from different
    // states. It is widened before the shift because shifting a 32-bit value by 32 is undefined.
    std::uint64_t state = mix(seed ^ (std::uint64_t{index} << 32 | index));
    SnapshotRecord r{};
    r.timestamp = 1000 + 60 * index;  // one interval a minute since the ring started
    r.preemptPercent = between(state, 0, 12);
    for (std::size_t p = 0; p < kSnapshotPriorityCount; ++p) {
        // Fewer commands at the higher priorities, each a few hundred microseconds.
        const std::uint32_t scale = 1u << (2 * p);
        // Writes are drawn before reads. Swapping them, or adding a draw anywhere, changes the
        // later figures of every record for a given seed.
        for (SnapshotPriorityStats* stats : {&r.writeStats[p], &r.readStats[p]}) {
            // The scale is 1, 4, 16 and so on, so at p = 2 a draw of 200 to 4000 becomes 12 to 250
            // operations.
            stats->operations = between(state, 200, 4000) / scale;
            const std::uint32_t typical = between(state, 80, 600);
            // At most 4000 * 600 = 2,400,000, well within 32 bits; total divided by operations
            // gives back the typical latency.
            stats->totalLatency = stats->operations * typical;
            // The factor of at least 2 keeps the maximum above the average. With no operations the
            // maximum is zero and no draw is made.
            stats->maxLatency = stats->operations == 0 ? 0 : typical * between(state, 2, 40);
        }
    }
    r.erasedBands = between(state, 0, 6);
    r.hostReads = between(state, 500, 9000);
    r.hostWrites = between(state, 200, 4000);
    r.nandReads = r.hostReads + between(state, 0, 800);
    r.nandWrites = r.hostWrites + between(state, 50, 1500);  // write amplification above 1
    // The excess of NAND over host writes is all put down to this counter: 1000 host writes and a
    // draw of 300 give 1300 NAND writes and 300 here.
    r.gcSectors = r.nandWrites - r.hostWrites;
    r.wearLevelBands = between(state, 0, 2);
    r.intermediateBandsPendingErase = between(state, 0, 20);
    r.userBandsPendingErase = between(state, 0, 40);
    r.hysteresisTime = between(state, 0, 59'999);
    r.qosDelaysExtreme = between(state, 0, 3);
    r.qosDelaysNormal = between(state, 0, 25);
    r.freeSegments = between(state, 800, 4000);
    r.oldestCommandAge = between(state, 1, 250);
    r.qosInterval = between(state, 10, 100);
    r.freeNodes = between(state, 2000, 60'000);
    r.bufferFragments = between(state, 0, 30);
    // Added to the current count, so the high-water mark cannot fall below it; the tag limits
    // below are built the same way.
    r.bufferHighWater = r.bufferFragments + between(state, 0, 30);
    r.expediteSuccesses = between(state, 0, 40);
    r.expediteFailures = between(state, 0, 2);
    r.hostUnmapSectors = between(state, 0, 20'000);
    r.hostTagsMin = between(state, 0, 4);
    r.hostTagsMax = r.hostTagsMin + between(state, 1, 28);
    return r;
}

std::vector<std::uint8_t> plausibleSnapshotBuffer(std::uint32_t records, std::uint64_t seed) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(std::uint64_t{records} * kSnapshotRecordSize));
    // A record depends only on its index and the seed, so a longer buffer begins with the bytes of
    // a shorter one. Zero records give an empty buffer.
    for (std::uint32_t i = 0; i < records; ++i) appendSnapshotRecord(out, plausibleSnapshotRecord(i, seed));
    return out;
}

// The version is only written into its word; title and field table are the same for every version.
// `records` should equal the count used for the buffer this header goes with.
std::vector<std::uint8_t> plausibleSnapshotHeader(std::uint32_t records, std::uint32_t version) {
    SnapshotHeaderInput headerInput;
    headerInput.version = version;
    headerInput.recordSize = kSnapshotRecordSize;
    headerInput.recordCount = records;
    headerInput.title = "Performance snapshots, one a minute";
    headerInput.fields = snapshotRecordLayoutFields();
    return encodeSnapshotHeader(headerInput);
}

}  // namespace nandinfo
