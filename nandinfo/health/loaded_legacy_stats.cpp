#include "nandinfo/health/loaded_legacy_stats.hpp"

#include "nandinfo/parsers/legacy_parser.hpp"

namespace nandinfo {

LoadedLegacyStats::LoadedLegacyStats() : result_(_load_nand_info(&exporter_, &cxt_)) {}

// What a failed parse stored before it failed is freed here too.
LoadedLegacyStats::~LoadedLegacyStats() { ASPReleaseContext(&cxt_); }

}  // namespace nandinfo
