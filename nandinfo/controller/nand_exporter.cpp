/*
 * Defines the tunnel command codes and the controller table that ties them to drivers. A search
 * picks a row; callers then ask the row's getter for a code pair, run it through the tunnel and
 * give the buffer to the row's decoder. For statistics on the first row, runTunnelCommand calls
 * driver method 9 with command 13 and the size-phase flag, then method 9 with command 13 and no
 * flags. The controller rows share their getters and decoders, except that only the first has
 * those for MSP data.
 */
#include "nandinfo/controller/nand_exporter.hpp"

#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/msp_parser.hpp"
#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo {

// Both codes of a pair are equal here, so the request's flags, not its command, tell the two
// phases apart. The extern declarations in the header give these constants external linkage; const
// alone would keep them local to this file.
const SelectorPair statsSelector{13, 13};
// Reached only through the first table row; the other controller rows leave both this getter and
// parseMSP null.
const SelectorPair mspStatsSelector{221, 221};
const SelectorPair bandStatsSelector{11, 11};
const SelectorPair defectsListSelector{15, 15};
const SelectorPair telemetryListSelectors{17, 17};
const SelectorPair taskSchedulerSelectors{39, 39};
const SelectorPair snapshotSelectors{22, 22};
const SelectorPair snapshotHeaderSelectors{145, 145};

// The address is that of a constant with static storage, so callers may keep it and must not free
// it. Rows hold getters, and one may be null, so test the pointer before the call, as
// _load_nand_info does with getStatsSelectors.
const SelectorPair* ASPGetStatsSelectors() { return &statsSelector; }
// Where a row has no such getter, passing a null pair on does not skip the command:
// runTunnelCommand would still call both phases, without input.
const SelectorPair* ASPMSPGetStatsSelectors() { return &mspStatsSelector; }
const SelectorPair* ASPGetBandStatsSelectors() { return &bandStatsSelector; }
const SelectorPair* ASPGetDefectsListSelectors() { return &defectsListSelector; }
const SelectorPair* ASPGetTelemetryListSelectors() { return &telemetryListSelectors; }
const SelectorPair* ASPGetTaskSchedulerSelectors() { return &taskSchedulerSelectors; }
const SelectorPair* ASPGetSnapshotSelectors() { return &snapshotSelectors; }
// The rows below name their fields in the order the header declares them, as C++ requires. A field
// left out of a row becomes zero without a complaint, which for a getter or decoder means null.
const SelectorPair* ASPGetSnapshotHeaderSelectors() { return &snapshotHeaderSelectors; }

// Order of preference: the search takes the first row whose class the
// registry has, whatever order the registry lists its drivers in.
const nand_exporter_t nand_exporters[kNandExporterCount] = {
    {
        .className = "ZorvaANS3NVMeController",
        .characteristicsKey = "Controller Characteristics",
        .connection = 0,
        .service = 0,
        .contentDeletionSelector = kNoContentDeletionSelector,
        .tunnelSizeSelector = 9,
        .tunnelDataSelector = 9,
        .getStatsSelectors = ASPGetStatsSelectors,
        .getMSPStatsSelectors = ASPMSPGetStatsSelectors,
        .getDefectsListSelectors = ASPGetDefectsListSelectors,
        .getTelemetryListSelectors = ASPGetTelemetryListSelectors,
        .getTaskSchedulerSelectors = ASPGetTaskSchedulerSelectors,
        .getSnapshotSelectors = ASPGetSnapshotSelectors,
        .getSnapshotHeaderSelectors = ASPGetSnapshotHeaderSelectors,
        .getBandStatsSelectors = ASPGetBandStatsSelectors,
        .parse = ASPParseBufferToCxt,
        .releaseContext = ASPReleaseContext,
        .parseMSP = ASPMSPParseBufferToCxt,
        .parseFTL = ASPFTLParseBufferToCxt,
        .releaseGenericContext = ReleaseGenericParserCxt,
    },
    {
        .className = "ZorvaEmbeddedNVMeController",
        .characteristicsKey = "Controller Characteristics",
        .connection = 0,
        .service = 0,
        .contentDeletionSelector = kNoContentDeletionSelector,
        .tunnelSizeSelector = 9,
        .tunnelDataSelector = 9,
        .getStatsSelectors = ASPGetStatsSelectors,
        .getMSPStatsSelectors = nullptr,
        .getDefectsListSelectors = ASPGetDefectsListSelectors,
        .getTelemetryListSelectors = ASPGetTelemetryListSelectors,
        .getTaskSchedulerSelectors = ASPGetTaskSchedulerSelectors,
        .getSnapshotSelectors = ASPGetSnapshotSelectors,
        .getSnapshotHeaderSelectors = ASPGetSnapshotHeaderSelectors,
        .getBandStatsSelectors = ASPGetBandStatsSelectors,
        .parse = ASPParseBufferToCxt,
        .releaseContext = ASPReleaseContext,
        .parseMSP = nullptr,
        .parseFTL = ASPFTLParseBufferToCxt,
        .releaseGenericContext = ReleaseGenericParserCxt,
    },
    {
        .className = "RIRArozida",
        .characteristicsKey = "IOPropertyMatch",
        .connection = 0,
        .service = 0,
        .contentDeletionSelector = 5,
        .tunnelSizeSelector = 8,
        .tunnelDataSelector = 8,
        .getStatsSelectors = ASPGetStatsSelectors,
        .getMSPStatsSelectors = nullptr,
        .getDefectsListSelectors = ASPGetDefectsListSelectors,
        .getTelemetryListSelectors = ASPGetTelemetryListSelectors,
        .getTaskSchedulerSelectors = ASPGetTaskSchedulerSelectors,
        .getSnapshotSelectors = ASPGetSnapshotSelectors,
        .getSnapshotHeaderSelectors = ASPGetSnapshotHeaderSelectors,
        .getBandStatsSelectors = ASPGetBandStatsSelectors,
        .parse = ASPParseBufferToCxt,
        .releaseContext = ASPReleaseContext,
        .parseMSP = nullptr,
        .parseFTL = ASPFTLParseBufferToCxt,
        .releaseGenericContext = ReleaseGenericParserCxt,
    },
    {},  // terminator
};

}  // namespace nandinfo
