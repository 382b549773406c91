// The legacy views: the payload of each is built only when the analytics
// service asks for it, from the values captured when the view was sent.
#include "nandinfo/analytics/legacy_views.hpp"

#include "nandinfo/analytics/options.hpp"
#include "nandinfo/analytics/view_document.hpp"
#include "nandinfo/controller/dictionary_helpers.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "platform/platform.hpp"
#include "pv/json.hpp"

namespace nandinfo {
namespace {

constexpr std::string_view kFirstView = "com.zorva.massstorage.NANDInfo";
constexpr std::string_view kSecondView = "com.zorva.massstorage.NANDInfo_2";
constexpr std::string_view kSixthView = "com.zorva.massstorage.NANDInfo_6";

constexpr std::int64_t kBasisPoints = 10000;

// capacity × basis points / 10000, truncated toward zero. The basis points
// are split at 10000 so that no product leaves 64 bits: |points| < 2^31 and
// |capacity| < 2^42 would overflow in one multiplication.
std::int64_t shareOf(std::int64_t capacity, std::int32_t points) {
    const std::int64_t whole = points / kBasisPoints;
    const std::int64_t rest = points % kBasisPoints;
    return whole * capacity + rest * capacity / kBasisPoints;
}

LegacyViewFigures deviceFigures() {
    // The device-level fields alone: the views need no FTL counters. Asked
    // without them, the gathering records its "ftlDict is NULL" message when
    // nothing was recorded before; the returned dictionary then carries it.
    const pv::Value other = gatherASPFTLOtherData(pv::Value());
    LegacyViewFigures figures;
    figures.capacity = static_cast<std::int64_t>(other.get(kESR_DQ_Capacity_GB).asI32()) * 1024;
    figures.available = shareOf(figures.capacity, other.get(kESR_DQ_Diskfullness_BP).asI32());
    figures.swapOutBytes = other.get(kESR_VMFreezer_bytesWritten).asU64();
    return figures;
}

bool viewAt(std::size_t position, std::string_view name) {
    return position < kKavixEvents.size() && kKavixEvents[position] == name;
}

}  // namespace

pv::Value buildLegacyViewPayload(const pv::Value& fieldMap, const pv::Value& legacyInfo, std::size_t viewPosition,
                                 const LegacyViewFigures& figures) {
    pv::Value payload = pv::Dictionary();
    // Marker-mapped fields name no key of the dictionary, so they read 0 too
    // until a view rule below fills them.
    for (const auto& [field, key] : fieldMap.entries()) {
        payload.set(field, GetNumberFromDictionarySafe(legacyInfo, key.str()));
    }
    if (viewAt(viewPosition, kFirstView)) {
        payload.set("Error", GetStringFromDictionarySafe(legacyInfo, kNANDInfoErrorKey));
    } else if (viewAt(viewPosition, kSecondView)) {
        payload.set("ErrorMessage", GetStringFromDictionarySafe(legacyInfo, kNANDInfoErrorMessageKey));
        payload.set("DiskUsageUserBlocksFree", pv::I64(figures.available));
        payload.set("DiskUsageUserTotalBlocks", pv::I64(figures.capacity));
    } else if (viewAt(viewPosition, kSixthView)) {
        payload.set("VMFreezer_NumPhysicalWrites", pv::U64(figures.swapOutBytes));
    }
    return payload;
}

void sendLegacyViews() {
    platform::Analytics& analytics = platform::analytics();
    if (!analytics.sendEventLazilyAvailable()) return;

    const LegacyViewFigures figures = deviceFigures();
    const pv::Value legacyInfo = CopyNANDInfo();
    const diag::Result<pv::Value> document = pv::fromJson(kKavixRefJson);
    if (!legacyInfo || !document || !document->isDictionary()) return;

    for (std::size_t position = 0; position < kKavixEvents.size(); ++position) {
        const std::string_view view = kKavixEvents[position];
        const pv::Value fieldMap = document->get(view);
        // The builder may run after this call has returned, or never; it
        // owns what it reads.
        analytics.sendEventLazily(view, [fieldMap, legacyInfo, position, figures] {
            return buildLegacyViewPayload(fieldMap, legacyInfo, position, figures);
        });
    }
}

}  // namespace nandinfo
