// The controller's performance snapshot formats: the fixed-layout record of
// older controllers, and the header with its field table by which newer ones
// describe their own records. All words are little-endian. The structures
// name the layout; decoders read the driver's bytes through platform/wire.hpp and
// never overlay these structures on them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nandinfo {

// Operations, total latency and maximum latency (both in microseconds) of one
// command priority in one interval.
struct SnapshotPriorityStats {
    std::uint32_t operations;
    std::uint32_t totalLatency;
    std::uint32_t maxLatency;
};
static_assert(sizeof(SnapshotPriorityStats) == 12);

inline constexpr std::size_t kSnapshotPriorityCount = 4;

// One interval of the fixed layout: 63 unsigned 32-bit words.
struct SnapshotRecord {
    std::uint32_t timestamp;                                   // T
    std::uint32_t preemptPercent;                              // P: time in preempt rather than normal mode
    SnapshotPriorityStats writeStats[kSnapshotPriorityCount];  // WO, WL, WM
    SnapshotPriorityStats readStats[kSnapshotPriorityCount];   // RO, RL, RM
    std::uint32_t erasedBands;                                 // E
    std::uint32_t hostReads;                                   // HR, 4 KiB sectors
    std::uint32_t hostWrites;                                  // HW, 4 KiB sectors
    std::uint32_t nandReads;                                   // NR, 4 KiB sectors
    std::uint32_t nandWrites;                                  // NW, 4 KiB sectors
    std::uint32_t gcSectors;                                   // GC: sectors completed by garbage collection
    std::uint32_t unprinted128;
    std::uint32_t wearLevelBands;  // W
    std::uint32_t unprinted136;
    std::uint32_t unprinted140;
    std::uint32_t intermediateBandsPendingErase;  // BI (SLC)
    std::uint32_t userBandsPendingErase;          // BU (MLC)
    std::uint32_t unprinted152;
    std::uint32_t hysteresisTime;    // TH, milliseconds
    std::uint32_t qosDelaysExtreme;  // H, second value
    std::uint32_t qosDelaysNormal;   // H, first value
    std::uint32_t freeSegments;      // S
    std::uint32_t oldestCommandAge;  // L, first value, milliseconds
    std::uint32_t qosInterval;       // L, second value, 100-microsecond units
    std::uint32_t freeNodes;         // V
    std::uint32_t unprinted184;
    std::uint32_t bufferFragments;  // BF, first value
    std::uint32_t bufferHighWater;  // BF, second value
    std::uint32_t unprinted196;
    std::uint32_t expediteSuccesses;  // X, first value
    std::uint32_t expediteFailures;   // X, second value
    std::uint32_t hostUnmapSectors;   // U
    std::uint32_t hostTagsMin;        // C, first value
    std::uint32_t hostTagsMax;        // C, second value
    std::uint32_t unprinted220[8];
};

inline constexpr std::uint64_t kSnapshotRecordSize = 252;
static_assert(sizeof(SnapshotRecord) == kSnapshotRecordSize);
static_assert(offsetof(SnapshotRecord, writeStats) == 8 && offsetof(SnapshotRecord, readStats) == 56);
static_assert(offsetof(SnapshotRecord, erasedBands) == 104 && offsetof(SnapshotRecord, gcSectors) == 124);
static_assert(offsetof(SnapshotRecord, wearLevelBands) == 132);
static_assert(offsetof(SnapshotRecord, intermediateBandsPendingErase) == 144);
static_assert(offsetof(SnapshotRecord, hysteresisTime) == 156 && offsetof(SnapshotRecord, qosDelaysNormal) == 164);
static_assert(offsetof(SnapshotRecord, freeSegments) == 168 && offsetof(SnapshotRecord, freeNodes) == 180);
static_assert(offsetof(SnapshotRecord, bufferFragments) == 188 && offsetof(SnapshotRecord, bufferHighWater) == 192);
static_assert(offsetof(SnapshotRecord, expediteSuccesses) == 200 && offsetof(SnapshotRecord, hostUnmapSectors) == 208);
static_assert(offsetof(SnapshotRecord, hostTagsMin) == 212 && offsetof(SnapshotRecord, unprinted220) == 220);

// The fixed part of the snapshot header; the zero-terminated title follows
// at kSnapshotHeaderTitleOffset and runs to the end of the header at most.
struct SnapshotHeader {
    std::uint32_t unread0;
    std::uint32_t version;
    std::uint32_t recordSize;  // bytes
    std::uint32_t recordCount;
    std::uint32_t unread16;
    std::uint32_t unread20;
    std::uint32_t fieldTableOffset;  // from the start of the header
    std::uint32_t unread28;
    std::uint32_t unread32;
};
static_assert(sizeof(SnapshotHeader) == 36);
static_assert(offsetof(SnapshotHeader, version) == 4 && offsetof(SnapshotHeader, recordSize) == 8 &&
              offsetof(SnapshotHeader, recordCount) == 12 && offsetof(SnapshotHeader, fieldTableOffset) == 24);

inline constexpr std::uint64_t kSnapshotHeaderTitleOffset = sizeof(SnapshotHeader);
// Headers from this version on carry a title in place of the legend.
inline constexpr std::uint32_t kSnapshotTitledVersion = 6;

// The field table opens with a count word and one unread word.
inline constexpr std::uint64_t kSnapshotFieldTableHeaderSize = 8;

enum class SnapshotFieldType : std::uint16_t {
    value = 0,
    plainValue = 1,
    milliseconds = 2,   // printed as seconds and hundredths
    priorityStats = 3,  // SnapshotPriorityStats entries, one per priority
};

inline constexpr std::size_t kSnapshotFormatSize = 16;

struct SnapshotFieldDescriptor {
    std::uint16_t type;  // SnapshotFieldType
    std::uint16_t unread2;
    std::uint32_t offset;              // of the field in the record
    std::uint32_t length;              // bytes; priority statistics only
    char format[kSnapshotFormatSize];  // printf-style, zero-terminated unless all 16 bytes are text
};
static_assert(sizeof(SnapshotFieldDescriptor) == 28);
static_assert(offsetof(SnapshotFieldDescriptor, offset) == 4 && offsetof(SnapshotFieldDescriptor, length) == 8 &&
              offsetof(SnapshotFieldDescriptor, format) == 12);

}  // namespace nandinfo
