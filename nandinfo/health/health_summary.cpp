/*
 * Turns a small set of FTL counters into health figures and cuts them down to one dictionary per
 * audience. gatherNANDHealthInfo fetches the counters in one call and stores group maxima and two
 * single counters. The three Copy functions each run it afresh and filter its result through a key
 * list; all but the OTA one then add a flag and the library error message.
 */
#include "nandinfo/health/health_summary.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/ftl_gathering.hpp"

namespace nandinfo {
namespace {

// Each group is reported as its largest member.
constexpr std::string_view kE2ECounters[] = {
    "E2EDPErrorCounters_0", "E2EDPErrorCounters_1", "E2EDPErrorCounters_2",  "E2EDPErrorCounters_3",
    "E2EDPErrorCounters_4", "E2EDPErrorCounters_5", "E2EDPErrorCounters_6",  "E2EDPErrorCounters_7",
    "E2EDPErrorCounters_8", "E2EDPErrorCounters_9", "E2EDPErrorCounters_10", "E2EDPErrorCounters_11",
};
constexpr std::string_view kPercentUsedCounters[] = {"fwUpdatesPercentUsed", "slcPercentUsed", "percentUsed"};
constexpr std::string_view kHostReadErrorCounters[] = {"ueccReads", "raidSmartErrors"};
constexpr std::string_view kGrownBadCounter = "numGrownBad";
constexpr std::string_view kSpareCounter = "spareAvailablePercent";

// Every counter the health figures read, fetched together.
constexpr auto kHealthCounters = [] {
    // The 2 stands for the two single counters, giving 12 + 3 + 2 + 2 = 19 names. A longer group
    // resizes the array by itself, but another single counter needs both a larger number here and
    // its own store below.
    std::array<std::string_view,
               std::size(kE2ECounters) + std::size(kPercentUsedCounters) + std::size(kHostReadErrorCounters) + 2>
        all{};
    auto at = std::copy(std::begin(kE2ECounters), std::end(kE2ECounters), all.begin());
    at = std::copy(std::begin(kPercentUsedCounters), std::end(kPercentUsedCounters), at);
    at = std::copy(std::begin(kHostReadErrorCounters), std::end(kHostReadErrorCounters), at);
    *at++ = kGrownBadCounter;
    *at = kSpareCounter;
    return all;
}();

// The largest of the counters present, each read as a signed 32-bit value,
// starting from 0 so that neither a missing group nor a negative value goes
// below it.
std::int64_t groupMaximum(const pv::Value& ftl, std::span<const std::string_view> counters) {
    std::int32_t maximum = 0;
    for (std::string_view name : counters) {
        const pv::Value value = ftl.get(name);
        // An absent counter is skipped: values 7 and 12 with the third missing give 12.
        if (!value.isNone()) maximum = std::max(maximum, value.asI32());
    }
    return maximum;
}

void copyIfPresent(const pv::Value& from, std::string_view fromKey, pv::Value& to, std::string_view toKey) {
    if (const pv::Value value = from.get(fromKey); !value.isNone()) to.set(toKey, value);
}

pv::Value keyList(std::initializer_list<std::string_view> keys) {
    pv::Value list = pv::Array();
    for (std::string_view key : keys) list.append(pv::String(key));
    return list;
}

// The four figures every audience sees.
pv::Value commonKeys() {
    return keyList({kNANDHealthInfoMaxPercentUsed, kNANDHealthInfoHostReadErrors, kNANDHealthInfoMaxE2EErrors,
                    kNANDHealthInfoNumGrownBadBlocks});
}

void setAPIErrorMessage(pv::Value& dictionary) {
    dictionary.set(kESR_APIErrorMessage, pv::String(GetAPIErrorMessage()));
}

}  // namespace

pv::Value gatherNANDHealthInfo() {
    pv::Value health = pv::Dictionary();
    // Only the counters read here, not the whole FTL dictionary.
    const pv::Value ftl = gatherASPFTLCounters(kHealthCounters);
    // None means the fetch failed. A fetch that finds no wanted counter gives an empty dictionary
    // instead, which passes here and yields maxima of 0.
    if (ftl.isNone()) {
        SetAPIErrorMessage("gatherNANDHealthInfo: Unable to get FTL fields");
        return health;
    }
    health.set(kNANDHealthInfoMaxPercentUsed, pv::I64(groupMaximum(ftl, kPercentUsedCounters)));
    health.set(kNANDHealthInfoMaxE2EErrors, pv::I64(groupMaximum(ftl, kE2ECounters)));
    health.set(kNANDHealthInfoHostReadErrors, pv::I64(groupMaximum(ftl, kHostReadErrorCounters)));
    // Unlike the maxima, these two have no default: an absent counter leaves its key out, so a
    // reader can tell it from 0.
    copyIfPresent(ftl, kGrownBadCounter, health, kNANDHealthInfoNumGrownBadBlocks);
    copyIfPresent(ftl, kSpareCounter, health, kNANDHealthInfoSpareAvailablePercent);
    return health;
}

pv::Value CopyDravonNANDInfo() {
    const pv::Value health = gatherNANDHealthInfo();
    pv::Value info = CreateFilteredDict(health, commonKeys());
    // Set whatever the counters say, also when none could be fetched.
    info.set(kNANDHealthInfoIsNANDRefurbishable, pv::I32(1));
    // Must follow the gathering, so that a failure recorded by this very call is in the text.
    setAPIErrorMessage(info);
    return info;
}

pv::Value CopyInternalLabNANDInfo() {
    const pv::Value health = gatherNANDHealthInfo();
    pv::Value info = CreateFilteredDict(
        health, keyList({kNANDHealthInfoMaxPercentUsed, kNANDHealthInfoHostReadErrors, kNANDHealthInfoMaxE2EErrors,
                         kNANDHealthInfoSpareAvailablePercent, kNANDHealthInfoNumGrownBadBlocks}));
    // Read from the filtered dictionary, so the flag depends on the spare key staying in the list
    // above.
    const pv::Value spare = info.get(kNANDHealthInfoSpareAvailablePercent);
    // A spare value of 4 gives 1; 3 or a missing value gives 0.
    info.set(kNANDHealthInfoIsNANDRetirable, pv::I32(!spare.isNone() && spare.asI32() > 3 ? 1 : 0));
    setAPIErrorMessage(info);
    return info;
}

// Adds neither flag nor message, so a failed fetch shows only as an empty dictionary.
pv::Value CopyOTANANDInfo() {
    const pv::Value health = gatherNANDHealthInfo();
    return CreateFilteredDict(health, commonKeys());
}

}  // namespace nandinfo
