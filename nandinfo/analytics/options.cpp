// CopyNANDInfoWithOptions: the periodic collection entry point.
#include "nandinfo/analytics/options.hpp"

#include "nandinfo/analytics/event_logging.hpp"
#include "nandinfo/analytics/legacy_views.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/dictionary_helpers.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "platform/log_format.hpp"

namespace nandinfo {
namespace {

// createAndLogNANDFieldsToKavix's families.
constexpr std::uint32_t kAllFamilies = 0;
constexpr std::uint32_t kFTLFamily = 1;
constexpr std::uint32_t kMSPFamily = 2;
constexpr std::uint32_t kStorageStatsFamily = 3;

void note(std::string_view text) { platform::sysLog(platform::SysLevel::Notice, "%s", text); }

// Records the failure as the library error and in the system log.
void fail(std::string_view what) {
    // The text is copied into a string because a string_view need not end in a null, which %s
    // requires. The library keeps only its first error, so a later failure reaches just the system
    // log.
    SetAPIErrorMessage("CopyNANDInfoWithOptions: %s", std::string(what).c_str());
    platform::sysLog(platform::SysLevel::Notice, platform::LineKind::fault, "NANDInfo: CopyNANDInfoWithOptions: %s\n",
                     what);
}

// Sends one family; its payloads join `result` when there is one.
void sendFamily(std::uint32_t family, std::string_view failure, const pv::Value& result) {
    // An empty return means the family failed. The failure is noted and the caller goes on, so one
    // family cannot stop the next.
    const pv::Value sent = createAndLogNANDFieldsToKavix(family);
    if (!sent) {
        fail(failure);
        return;
    }
    if (result) applyToEveryEntry(sent, CopyDictionary, result);
}

}  // namespace

pv::Value CopyNANDInfoWithOptions(std::int32_t options) {
    // Testing is decided before the sampling, so bit 1 overrides bit 0: options 3 takes this
    // branch too. A failure here is returned as an empty value without a message from this
    // function.
    if (options & kNANDInfoOptionTesting) {
        note("NANDInfo: CopyNANDInfoWithOptions: testing ...\n");
        return createAndLogNANDFieldsToKavix(kAllFamilies);
    }

    const bool analyticsDay = isAnalyticsDay();
    // Bit 0 counts only on an analytics day. With options 0 on such a day the MSP and
    // storage-statistics events still go out, but the result stays empty and so does the return
    // value.
    const bool fullData = analyticsDay && (options & kNANDInfoOptionLogFTLToKavix) != 0;
    pv::Value result;
    if (analyticsDay) {
        note("NANDInfo: CopyNANDInfoWithOptions: logging FTL data to KX\n");
        if (fullData) {
            note("NANDInfo: CopyNANDInfoWithOptions: logging FTL big views to KX\n");
            result = createAndLogNANDFieldsToKavix(kFTLFamily);
            // The result stays empty after this failure. The later families are still sent, but
            // their payloads are not collected.
            if (!result) fail("Unable to log FTL Fields to KX");
        }
    }

    note("NANDInfo: CopyNANDInfoWithOptions: logging MSP big view to KX\n");
    sendFamily(kMSPFamily, "Unable to log MSP Fields to KX", result);
    note("NANDInfo: CopyNANDInfoWithOptions: logging StorageStats view to KX\n");
    sendFamily(kStorageStatsFamily, "Unable to log StorageStats Fields to KX", result);

    if (fullData) {
        note("NANDInfo: CopyNANDInfoWithOptions: logging FTL smaller views to KX\n");
        sendLegacyViews();
    }

    if (!analyticsDay) {
        note("NANDInfo: CopyNANDInfoWithOptions: obtaining FTL data for SUMD\n");
        pv::Value legacyInfo = CopyNANDInfo();
        if (!legacyInfo) fail("Unable to get FTL Fields for SUMD");
        note("NANDInfo: CopyNANDInfoWithOptions: returning SUMD dictionary\n");
        return legacyInfo;
    }

    // The message is read after every send, so a failure in any of them can appear in the result.
    // Without a failure both keys hold "NA".
    if (result) {
        const pv::Value message = pv::String(GetAPIErrorMessage());
        result.set(kNANDInfoErrorMessageKey, message);
        result.set(kESR_APIErrorMessage, message);
    }
    note("NANDInfo: CopyNANDInfoWithOptions: returning KX dictionary\n");
    return result;
}

}  // namespace nandinfo
