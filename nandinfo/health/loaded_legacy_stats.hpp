// A LegacyStatsContext loaded from the controller with _load_nand_info and
// emptied again when it goes out of scope, on every path. The context is
// released with ASPReleaseContext itself rather than the chosen row's
// releaseContext: with no controller the row is the terminator row, which has
// no operations at all.
#pragma once

#include "nandinfo/controller/load_nand_info.hpp"
#include "nandinfo/parsers/legacy_context.hpp"

namespace nandinfo {

class LoadedLegacyStats {
public:
    // Loads the statistics buffer at once; loaded() tells whether it decoded.
    LoadedLegacyStats();
    ~LoadedLegacyStats();
    LoadedLegacyStats(const LoadedLegacyStats&) = delete;
    LoadedLegacyStats& operator=(const LoadedLegacyStats&) = delete;

    // True when the buffer was fetched and decoded completely.
    bool loaded() const noexcept { return result_ != 0; }
    const LegacyStatsContext& context() const noexcept { return cxt_; }
    // The row _load_nand_info chose: the terminator row when no controller
    // was found. Its handles are not held: the load gave them back.
    const nand_exporter_t* exporter() const noexcept { return exporter_; }

private:
    LegacyStatsContext cxt_{};
    const nand_exporter_t* exporter_ = nullptr;
    int result_ = 0;
};

}  // namespace nandinfo
