// CopyNANDInfo: the legacy NAND info dictionary of a freshly loaded context,
// with the purgeable-space figures of the data volume.
#include "nandinfo/health/cache_delete.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/loaded_legacy_stats.hpp"

namespace nandinfo {
namespace {

// Why loading failed is on the standard error stream or in the library error
// message; the dictionary itself only says that it did.
pv::Value errorDictionary() {
    return pv::Dictionary(
        {{kNANDInfoErrorKey, pv::String("1")}, {kNANDInfoErrorMessageKey, pv::String("Unable to parse buffer")}});
}

void copyIfPresent(const pv::Value& from, std::string_view fromKey, pv::Value& to, std::string_view toKey) {
    if (pv::Value v = from.get(fromKey)) to.set(toKey, v);
}

}  // namespace

pv::Value CopyNANDInfo() {
    const LoadedLegacyStats stats;
    if (!stats.loaded()) return errorDictionary();

    pv::Value out = createNANDInfoDictionary(stats.context(), false);
    const pv::Value space = getCacheDeleteInfo();
    copyIfPresent(space, kESR_CacheDelete_totalPurgeable, out, kNANDInfoCacheDeleteTotalPurgeableKey);
    copyIfPresent(space, kESR_CacheDelete_totalNonPurgeable, out, kNANDInfoCacheDeleteTotalNonPurgeableKey);
    return out;
}

}  // namespace nandinfo
