#include "nandinfo/controller/dictionary_helpers.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/loaded_legacy_stats.hpp"
#include "nandinfo/logs/structured_log.hpp"

namespace nandinfo {

void DumpNANDInfo(const pv::Value& dictionary) {
    pv::Value info;
    {
        // The context goes back before the entries are merged, as the
        // statistics' own lists are no longer needed by then.
        const LoadedLegacyStats stats;
        if (!stats.loaded()) return;
        info = createNANDInfoDictionary(stats.context(), true);
    }
    if (info.isDictionary()) applyToEveryEntry(info, CopyDictionary, dictionary);
}

}  // namespace nandinfo
