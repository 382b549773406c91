#include "nandinfo/health/loaded_legacy_stats.hpp"

#include "nandinfo/parsers/legacy_parser.hpp"

namespace nandinfo {

LoadedLegacyStats::LoadedLegacyStats() {
    nand_exporter_t* row = nullptr;
    result_ = _load_nand_info(&row, &cxt_);
}

// What a failed parse stored before it failed is freed here too.
LoadedLegacyStats::~LoadedLegacyStats() { ASPReleaseContext(&cxt_); }

}  // namespace nandinfo
