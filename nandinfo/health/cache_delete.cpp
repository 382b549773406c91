/*
 * Queries the purgeable-space service for one volume and stores up to two of its figures under the
 * library's ESR keys, values untouched. Each early return comes before the first figure is stored,
 * so the caller then gets an empty dictionary; of these cases, only an answer that is no
 * dictionary records a message here.
 */
#include "nandinfo/health/cache_delete.hpp"

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "platform/platform.hpp"

namespace nandinfo {

pv::Value getCacheDeleteInfo() {
    pv::Value result = pv::Dictionary();
    platform::PurgeableSpace& service = platform::purgeableSpace();
    // Optional on the device: without it there is simply nothing to report.
    if (!service.itemizedPurgeableSpaceAvailable()) return result;

    const pv::Value info = pv::Dictionary({{"CACHE_DELETE_VOLUME", pv::String("/private/var")}});
    const pv::Value itemized = service.copyItemizedPurgeableSpace(info);
    if (!itemized.isDictionary()) {
        SetAPIErrorMessage(
            "getCacheDeleteInfo: unable to get output from CacheDeleteCopyItemizedPurgeableSpaceWithInfo");
        return result;
    }
    // An error report carries no figures worth passing on.
    if (itemized.contains(kNANDInfoCacheDeleteErrorKey)) return result;
    // Each figure is tested by itself, so a missing one leaves out its own key and not the other.
    if (pv::Value total = itemized.get("CACHE_DELETE_TOTAL_AVAILABLE")) {
        result.set(kESR_CacheDelete_totalPurgeable, total);
    }
    if (pv::Value nonPurgeable = itemized.get("CACHE_DELETE_NONPURGEABLE_AMOUNT")) {
        result.set(kESR_CacheDelete_totalNonPurgeable, nonPurgeable);
    }
    return result;
}

}  // namespace nandinfo
