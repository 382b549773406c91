/*
 * Turns an exporter row's getters into a table of at most five fetches, and packs the flags word
 * that goes with a fetch. Entries keep the order in which they are added, and a null getter costs
 * only its own list's entries, not those of the others.
 */
#include "nandinfo/logs/selector_functions.hpp"

#include "platform/log_format.hpp"

namespace nandinfo {

bool SelectorFunctions::add(const SelectorFunction& entry) noexcept {
    if (count_ == kCapacity) return false;
    entries_[count_++] = entry;
    return true;
}

bool fillSelectorFunctions(const nand_exporter_t& row, SelectorFunctions& table) {
    bool fits = true;
    auto add = [&](SelectorGetter getter, ListHandler handler, std::uint32_t listIndex) {
        // The short circuit stops adding after the first failure, so `fits` cannot turn true
        // again.
        fits = fits && table.add({getter, handler, listIndex});
    };
    if (row.getBandStatsSelectors != nullptr) {
        add(row.getBandStatsSelectors, handleValidityList, 0);
    } else {
        platform::consoleErr("Validity list retrieval is not supported\n");
    }
    if (row.getTelemetryListSelectors != nullptr) {
        for (std::uint32_t listIndex = 0; listIndex < 3; ++listIndex) {
            add(row.getTelemetryListSelectors, handleTelemetryList, listIndex);
        }
    } else {
        platform::consoleErr("Telemetry list retrieval is not supported\n");
    }
    if (row.getDefectsListSelectors != nullptr) {
        add(row.getDefectsListSelectors, handleDefectsList, 0);
    } else {
        platform::consoleErr("Defects list retrieval is not supported\n");
    }
    if (!fits) platform::consoleErr("Increase the size of the selectorFunctions Array");
    return fits;
}

std::uint32_t structuredLogRequestFlags(bool sizePhase, bool option, std::uint32_t listIndex) noexcept {
    // For index 2 with both flags true the result is 8 | 1 | 2 = 11. The mask keeps an oversized
    // index out of the bits above its field.
    std::uint32_t flags = (listIndex << kTunnelListIndexShift) & kTunnelListIndexMask;
    if (sizePhase) flags |= kTunnelFlagSizePhase;
    if (option) flags |= kTunnelFlagOption;
    return flags;
}

}  // namespace nandinfo
