// The table of known flash controller drivers, in order of preference. Each
// row names the driver's registry class, its method selectors, the tunnel
// command codes of every buffer kind and the operations that decode what the
// buffers hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.hpp"

namespace nandinfo {

struct GenericParserContext;
struct LegacyStatsContext;

// Tunnel command codes of one buffer kind: the code sent in the size phase,
// then the code sent in the data phase.
struct SelectorPair {
    std::uint32_t sizeSelector;
    std::uint32_t dataSelector;
};

using SelectorGetter = const SelectorPair* (*)();
using LegacyParseFunction = int (*)(LegacyStatsContext* cxt, const void* buffer, std::uint32_t size);
using LegacyReleaseFunction = void (*)(LegacyStatsContext* cxt);
using MSPParseFunction = std::uint32_t (*)(GenericParserContext* cxt, const void* buffer, std::int32_t length);
using FTLParseFunction = std::uint32_t (*)(GenericParserContext* cxt, const void* buffer, std::uint32_t size);
using GenericReleaseFunction = void (*)(GenericParserContext* cxt);

inline constexpr std::uint32_t kNoContentDeletionSelector = 0xFFFFFFFF;

struct nand_exporter_t {
    const char* className;           // null marks the terminator row
    const char* characteristicsKey;  // searched up the "IOService" plane
    platform::Handle connection;     // left here by findNandExporterNew
    platform::Handle service;        // left here by findNandExporterNew
    std::uint32_t contentDeletionSelector;  // kNoContentDeletionSelector: not offered
    std::uint32_t tunnelSizeSelector;       // 0: no tunnel commands
    std::uint32_t tunnelDataSelector;       // 0: no tunnel commands
    SelectorGetter getStatsSelectors;
    SelectorGetter getMSPStatsSelectors;  // null: no MSP data
    SelectorGetter getDefectsListSelectors;
    SelectorGetter getTelemetryListSelectors;
    SelectorGetter getTaskSchedulerSelectors;
    SelectorGetter getSnapshotSelectors;
    SelectorGetter getSnapshotHeaderSelectors;
    SelectorGetter getBandStatsSelectors;
    LegacyParseFunction parse;
    LegacyReleaseFunction releaseContext;
    MSPParseFunction parseMSP;  // null: no MSP data
    FTLParseFunction parseFTL;
    GenericReleaseFunction releaseGenericContext;
};

// The 24-byte input record of a tunnel struct-method call, little-endian.
struct TunnelRequest {
    std::uint32_t command;  // the pair's code of the phase
    std::uint32_t flags;    // bit 0: size phase; bit 1 and bits 2..9: options and list index
    std::uint32_t index;    // MSP number for MSP statistics, otherwise 0
    std::uint32_t length;   // the caller's size value
    std::uint64_t address;  // where the caller receives the buffer pointer
};
static_assert(sizeof(TunnelRequest) == 24, "the driver reads exactly 24 bytes");
static_assert(offsetof(TunnelRequest, command) == 0 && offsetof(TunnelRequest, flags) == 4 &&
              offsetof(TunnelRequest, index) == 8 && offsetof(TunnelRequest, length) == 12 &&
              offsetof(TunnelRequest, address) == 16);

// Request flag bits.
inline constexpr std::uint32_t kTunnelFlagSizePhase = 1u << 0;
inline constexpr std::uint32_t kTunnelFlagOption = 1u << 1;
inline constexpr unsigned kTunnelListIndexShift = 2;
inline constexpr std::uint32_t kTunnelListIndexMask = 0xFFu << kTunnelListIndexShift;

struct ASPConnection {
    platform::Handle service;
    platform::Handle connection;
    nand_exporter_t* exporter;
};

// Three controller rows, then the terminator row. Mutable: findNandExporterNew
// writes the handles of the controller it opened into that row.
inline constexpr std::size_t kNandExporterCount = 4;
extern nand_exporter_t nand_exporters[kNandExporterCount];

extern const SelectorPair statsSelector;
extern const SelectorPair mspStatsSelector;
extern const SelectorPair bandStatsSelector;
extern const SelectorPair defectsListSelector;
extern const SelectorPair telemetryListSelectors;
extern const SelectorPair taskSchedulerSelectors;
extern const SelectorPair snapshotSelectors;
extern const SelectorPair snapshotHeaderSelectors;

const SelectorPair* ASPGetStatsSelectors();
const SelectorPair* ASPMSPGetStatsSelectors();
const SelectorPair* ASPGetBandStatsSelectors();
const SelectorPair* ASPGetDefectsListSelectors();
const SelectorPair* ASPGetTelemetryListSelectors();
const SelectorPair* ASPGetTaskSchedulerSelectors();
const SelectorPair* ASPGetSnapshotSelectors();
const SelectorPair* ASPGetSnapshotHeaderSelectors();

}  // namespace nandinfo
