#include "nandinfo/controller/nand_exporter.hpp"

#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/msp_parser.hpp"
#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo {

const SelectorPair statsSelector{13, 13};
const SelectorPair mspStatsSelector{221, 221};
const SelectorPair bandStatsSelector{11, 11};
const SelectorPair defectsListSelector{15, 15};
const SelectorPair telemetryListSelectors{17, 17};
const SelectorPair taskSchedulerSelectors{39, 39};
const SelectorPair snapshotSelectors{22, 22};
const SelectorPair snapshotHeaderSelectors{145, 145};

const SelectorPair* ASPGetStatsSelectors() { return &statsSelector; }
const SelectorPair* ASPMSPGetStatsSelectors() { return &mspStatsSelector; }
const SelectorPair* ASPGetBandStatsSelectors() { return &bandStatsSelector; }
const SelectorPair* ASPGetDefectsListSelectors() { return &defectsListSelector; }
const SelectorPair* ASPGetTelemetryListSelectors() { return &telemetryListSelectors; }
const SelectorPair* ASPGetTaskSchedulerSelectors() { return &taskSchedulerSelectors; }
const SelectorPair* ASPGetSnapshotSelectors() { return &snapshotSelectors; }
const SelectorPair* ASPGetSnapshotHeaderSelectors() { return &snapshotHeaderSelectors; }

// Order of preference: the search takes the first row whose class the
// registry has, whatever order the registry lists its drivers in.
nand_exporter_t nand_exporters[kNandExporterCount] = {
    {"ZorvaANS3NVMeController", "Controller Characteristics", 0, 0, kNoContentDeletionSelector, 9, 9,
     ASPGetStatsSelectors, ASPMSPGetStatsSelectors, ASPGetDefectsListSelectors, ASPGetTelemetryListSelectors,
     ASPGetTaskSchedulerSelectors, ASPGetSnapshotSelectors, ASPGetSnapshotHeaderSelectors,
     ASPGetBandStatsSelectors, ASPParseBufferToCxt, ASPReleaseContext, ASPMSPParseBufferToCxt,
     ASPFTLParseBufferToCxt, ReleaseGenericParserCxt},
    {"ZorvaEmbeddedNVMeController", "Controller Characteristics", 0, 0, kNoContentDeletionSelector, 9, 9,
     ASPGetStatsSelectors, nullptr, ASPGetDefectsListSelectors, ASPGetTelemetryListSelectors,
     ASPGetTaskSchedulerSelectors, ASPGetSnapshotSelectors, ASPGetSnapshotHeaderSelectors,
     ASPGetBandStatsSelectors, ASPParseBufferToCxt, ASPReleaseContext, nullptr, ASPFTLParseBufferToCxt,
     ReleaseGenericParserCxt},
    {"RIRArozida", "IOPropertyMatch", 0, 0, 5, 8, 8, ASPGetStatsSelectors, nullptr, ASPGetDefectsListSelectors,
     ASPGetTelemetryListSelectors, ASPGetTaskSchedulerSelectors, ASPGetSnapshotSelectors,
     ASPGetSnapshotHeaderSelectors, ASPGetBandStatsSelectors, ASPParseBufferToCxt, ASPReleaseContext, nullptr,
     ASPFTLParseBufferToCxt, ReleaseGenericParserCxt},
    {},  // terminator
};

}  // namespace nandinfo
