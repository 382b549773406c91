// The table of known flash controller drivers, in order of preference. Each
// row names the driver's registry class, its method selectors, the tunnel
// command codes of every buffer kind and the operations that decode what the
// buffers hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.hpp"
#include "platform/wire.hpp"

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
    const char* className;                  // null marks the terminator row
    const char* characteristicsKey;         // searched up the "IOService" plane
    platform::Handle connection;            // 0 in the table; set in the row findNandExporterNew hands out
    platform::Handle service;               // 0 in the table; set in the row findNandExporterNew hands out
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

// The 24-byte input record of a tunnel struct-method call and its flag bits;
// the layout lives with the wire helpers, shared with the drivers.
using TunnelRequest = platform::wire::TunnelRequest;
using platform::wire::kTunnelFlagOption;
using platform::wire::kTunnelFlagSizePhase;
using platform::wire::kTunnelListIndexMask;
using platform::wire::kTunnelListIndexShift;

struct ASPConnection {
    platform::Handle service;
    platform::Handle connection;
    const nand_exporter_t* exporter;
};

// Three controller rows, then the terminator row. Never written: the
// controller that findNandExporterNew opened is handed out in a copy of its
// row, kept in the library state (library_state.hpp).
inline constexpr std::size_t kNandExporterCount = 4;
extern const nand_exporter_t nand_exporters[kNandExporterCount];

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
