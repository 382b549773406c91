/*
 * Turns storage counters into analytics events and tells the caller which payloads the service
 * took. For each family the flow is the same: gather one whitelisted source, narrow it to the
 * event's fields, offer the payload to the service, and keep it for the return value only if the
 * send succeeds. A missing source ends that family with an API error message and no value, while a
 * refused send leaves a dictionary without that payload. The entry point at the end checks that
 * lazy sending is available, then picks the families by type.
 */
#include "nandinfo/analytics/event_logging.hpp"

#include <string>

#include "nandinfo/analytics/event_fields.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/health/whitelisted.hpp"
#include "platform/analytics.hpp"
#include "platform/log_format.hpp"

namespace nandinfo {

namespace {

using platform::SysLevel;

// The source's entries that the event may carry: one hash lookup per entry
// of the source, never a walk of the field list.
pv::Value filteredForEvent(const pv::Value& source, KavixEvent event) {
    // Starting from a dictionary means that a source with no matching key still gives an empty
    // payload, which is sent like any other.
    pv::Value payload = pv::Dictionary();
    for (const auto& [key, value] : source.entries()) {
        if (kavixEventHasField(event, key)) payload.set(key, value);
    }
    return payload;
}

// On a shared key the source wins: {A:1, B:2} merged with {B:3} becomes {A:1, B:3}. The order of
// merges therefore matters to the callers.
void mergeInto(pv::Value& target, const pv::Value& source) {
    for (const auto& [key, value] : source.entries()) target.set(key, value);
}

// The service may ask for the payload during the send, after it, or never, so
// the builder owns its own handle to the prepared payload.
bool sendLazily(std::string_view event, const pv::Value& payload) {
    return platform::analytics().sendEventLazily(event, [payload] { return payload; });
}

// The two log lines are stored whole because they are passed as the format itself, with no
// arguments.
struct FTLEvent {
    KavixEvent event;
    std::string_view name;
    const char* succeeded;
    const char* failed;
};

// Row order is both send order and merge order, so a histogram entry would replace a counter entry
// of the same key in the result.
constexpr FTLEvent kFTLEvents[] = {
    {KavixEvent::FTLCounters, kEventName_massStorage_NANDInfo_FTLCounters_1,
     "NANDInfo: createAndLogFTLFieldsToKavixForEvent: SUCCESS in logging massStorage_NANDInfo_FTLCounters_1 using "
     "AnalyticsSendEventLazy\n",
     "NANDInfo: createAndLogFTLFieldsToKavixForEvent: FAILED to log massStorage_NANDInfo_FTLCounters_1 using "
     "AnalyticsSendEventLazy\n"},
    {KavixEvent::FTLHistograms, kEventName_massStorage_NANDInfo_FTLHistograms_1,
     "NANDInfo: createAndLogFTLFieldsToKavixForEvent: SUCCESS in logging massStorage_NANDInfo_FTLHistograms_1 using "
     "AnalyticsSendEventLazy\n",
     "NANDInfo: createAndLogFTLFieldsToKavixForEvent: FAILED to log massStorage_NANDInfo_FTLHistograms_1 using "
     "AnalyticsSendEventLazy\n"},
};

}  // namespace

pv::Value createAndLogFTLFieldsToKavixForEvent() {
    // Gathered once, before the loop, so both events are cut from the same reading.
    const pv::Value whitelisted = CopyWhitelistedNANDFTLInfo(0);
    if (!whitelisted) {
        SetAPIErrorMessage("createAndLogFTLFieldsToKavixForEvent: Unable gather FTL fields to log to KX");
        return {};
    }
    pv::Value result = pv::Dictionary();
    for (const FTLEvent& e : kFTLEvents) {
        // The enabled state is only logged; the send below is tried whatever it says.
        platform::sysLog(SysLevel::Notice, "NANDInfo: createAndLogFTLFieldsToKavixForEvent: %@ enabled=%d\n", e.name,
                         platform::analytics().isEventUsed(e.name));
        const pv::Value payload = filteredForEvent(whitelisted, e.event);
        if (sendLazily(e.name, payload)) {
            platform::sysLog(SysLevel::Notice, e.succeeded);
            mergeInto(result, payload);
        } else {
            // A refused event doesn't stop the loop: the next one is still tried, and the result
            // simply lacks this payload.
            platform::sysLog(SysLevel::Notice, platform::LineKind::fault, e.failed);
        }
    }
    return result;
}

pv::Value createAndLogMSPFieldsToKavixForEvent() {
    pv::Value whitelisted = CopyWhitelistedNANDMSPInfo(0);
    if (!whitelisted) {
        SetAPIErrorMessage("createAndLogMSPFieldsToKavixForEvent: Unable gather MSP fields to log to KX");
        return {};
    }
    // This entry sits beside the MSP entries, so it must go before the count and the loop. With
    // two MSPs and a message, the total would otherwise be 3 and the message would be handled as
    // an MSP.
    whitelisted.remove("ESR_APIErrorMessage");
    const std::uint64_t total = whitelisted.count();
    constexpr std::string_view event = kEventName_massStorage_NANDInfo_MSPCounters_1;
    platform::sysLog(SysLevel::Notice, "NANDInfo: createAndLogMSPFieldsToKavixForEvent: %@ enabled=%d\n", event,
                     platform::analytics().isEventUsed(event));

    pv::Value result = pv::Dictionary();
    for (const auto& [index, counters] : whitelisted.entries()) {
        // Built anew on each turn, since the builder of an earlier event may still hold its own
        // payload.
        pv::Value payload = filteredForEvent(counters, KavixEvent::MSPCounters);
        // Both keys are set after the filter, so they are present whatever the field list or the
        // counters hold. The total is that of the MSPs gathered, not of those sent: if one of four
        // is refused, the others still report 4.
        payload.set(kESR_MSP_msp_index, pv::String(index));
        payload.set(kESR_MSP_total_nof_msps, pv::U64(total));
        if (sendLazily(event, payload)) {
            platform::sysLog(SysLevel::Notice,
                             "NANDInfo: createAndLogMSPFieldsToKavixForEvent: SUCCESS in logging "
                             "massStorage_NANDInfo_MSPCounters_1 using AnalyticsSendEventLazy\n");
            // Each MSP replaces the one before under the same key. A copy, so
            // that what the caller does with the result never changes a
            // payload the service has yet to ask for.
            result.set(kESR_MSP_msp_index, payload.deepCopy());
        } else {
            platform::sysLog(SysLevel::Notice, platform::LineKind::fault,
                             "NANDInfo: createAndLogMSPFieldsToKavixForEvent: FAILED to log "
                             "massStorage_NANDInfo_MSPCounters_1 using AnalyticsSendEventLazy\n");
            // The loop goes on after this, so the error message can be set while the result still
            // holds the payload of another MSP that was taken.
            SetAPIErrorMessage("createAndLogMSPFieldsToKavixForEvent: AnalyticsSendEventLazy failed to log to KX");
        }
    }
    platform::sysLog(SysLevel::Notice,
                     "NANDInfo: createAndLogMSPFieldsToKavixForEvent: %@ completed (total_nof_msps:%lu)\n", event,
                     total);
    return result;
}

pv::Value createAndLogStorageStatsToKavixForEvent() {
    const pv::Value whitelisted = CopyWhitelistedStorageStats(0);
    if (!whitelisted) {
        SetAPIErrorMessage("createAndLogStorageStatsToKavixForEvent: Unable gather FTL fields to log to KX");
        return {};
    }
    constexpr std::string_view event = kEventName_massStorage_NANDInfo_StorageStats_1;
    platform::sysLog(SysLevel::Notice, "NANDInfo: createAndLogStorageStatsToKavixForEvent: %@ enabled=%d\n", event,
                     platform::analytics().isEventUsed(event));
    pv::Value result = pv::Dictionary();
    const pv::Value payload = filteredForEvent(whitelisted, KavixEvent::StorageStats);
    if (sendLazily(event, payload)) {
        platform::sysLog(SysLevel::Notice,
                         "NANDInfo: createAndLogStorageStatsToKavixForEvent: SUCCESS in logging "
                         "massStorage_NANDInfo_StorageStats_1 using AnalyticsSendEventLazy\n");
        mergeInto(result, payload);
    } else {
        platform::sysLog(SysLevel::Notice, platform::LineKind::fault,
                         "NANDInfo: createAndLogStorageStatsToKavixForEvent: FAILED to log "
                         "massStorage_NANDInfo_StorageStats_1 using AnalyticsSendEventLazy\n");
    }
    return result;
}

pv::Value createAndLogNANDFieldsToKavix(std::uint32_t type) {
    // Tested before any source is gathered, so nothing is read or sent when the call is
    // unavailable.
    if (!platform::analytics().sendEventLazilyAvailable()) {
        SetAPIErrorMessage("createAndLogNANDFieldsToKavix: Unable call KX API AnalyticsSendEventLazy");
        return {};
    }
    switch (type) {
        case 0: {
            // All three families run before the result is tested, so a missing FTL source doesn't
            // hold back the other two. The return is then none even if their events were sent.
            pv::Value result = createAndLogFTLFieldsToKavixForEvent();
            const pv::Value msp = createAndLogMSPFieldsToKavixForEvent();
            const pv::Value stats = createAndLogStorageStatsToKavixForEvent();
            if (result) {
                // This adds at most one key, "msp_index", whose value here is the whole payload of
                // an MSP; inside that payload the same key holds the index string.
                mergeInto(result, msp);
                mergeInto(result, stats);
            }
            return result;
        }
        case 1: return createAndLogFTLFieldsToKavixForEvent();
        case 2: return createAndLogMSPFieldsToKavixForEvent();
        case 3: return createAndLogStorageStatsToKavixForEvent();
        default: return {};
    }
}

}  // namespace nandinfo
