#include "nandinfo/health/whitelisted.hpp"

#include <array>
#include <string_view>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/ean_keys.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/health/msp_gathering.hpp"

namespace nandinfo {
namespace {

// The fields of gatherASPOtherData, in the order the statistics carry them.
constexpr std::array<std::string_view, 6> kOtherDataKeys{
    kESR_formatWeeksSince2000, kESR_DQ_Capacity_GB, kESR_averageSLCPECycles,
    kESR_averageTLCPECycles,   kESR_hostWrites,     kESR_DQ_Diskfullness_BP,
};

void setAPIErrorMessageEntry(pv::Value& dict) { dict.set(kESR_APIErrorMessage, pv::String(GetAPIErrorMessage())); }

// Every entry of `from` into `into`, replacing what `into` had under the key.
void mergeInto(pv::Value& into, const pv::Value& from) {
    for (const auto& [key, value] : from.entries()) into.set(key, value);
}

}  // namespace

pv::Value CopyWhitelistedNANDFTLInfo(std::int32_t round) {
    pv::Value ftlDict = gatherASPFTLData();
    if (!ftlDict) {
        SetAPIErrorMessage("CopyWhitelistedNANDFTLInfo: Unable to gather other FTL fields");
    } else {
        // Into the cached dictionary itself: later readers of the cache see the
        // derived fields of the latest query.
        mergeInto(ftlDict, gatherASPFTLOtherData(ftlDict));
    }
    pv::Value result = CreateFilteredDict_SigDig(ftlDict, Whitelist::RawNANDFTLCounters, round);
    setAPIErrorMessageEntry(result);
    return result;
}

pv::Value CopyWhitelistedNANDMSPInfo(std::int32_t round) {
    const MSPGathering gathered = gatherASPMSPData();
    pv::Value result = pv::Dictionary();
    if (!gathered.controllerReached) {
        SetAPIErrorMessage("CopyWhitelistedNANDMSPInfo: Unable to gather MSP fields");
        setAPIErrorMessageEntry(result);
        return result;
    }
    const pv::Value otherData = gatherASPOtherData();
    for (const auto& [index, counters] : gathered.msps.entries()) {
        pv::Value filtered = CreateFilteredDict_SigDig(counters, Whitelist::RawNANDMSPCounters, round);
        mergeInto(filtered, otherData);
        result.set(index, filtered);
    }
    setAPIErrorMessageEntry(result);
    return result;
}

pv::Value CopyWhitelistedStorageStats(std::int32_t round) {
    pv::Value stats = pv::Dictionary();
    const pv::Value otherData = gatherASPOtherData();
    for (const std::string_view key : kOtherDataKeys) {
        if (pv::Value value = otherData.get(key)) stats.set(key, value);
    }
    // Each read opens and closes its own connection to the image service; a
    // failed read still leaves its key, as 0.
    for (const EANCounterKey& counter : kEANCounterKeys)
        stats.set(counter.key, pv::U64(counter.read(counter.imageCode)));
    pv::Value result = CreateFilteredDict_SigDig(stats, Whitelist::StorageStats, round);
    setAPIErrorMessageEntry(result);
    return result;
}

}  // namespace nandinfo
