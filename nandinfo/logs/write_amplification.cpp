/*
 * Turns the legacy statistics into two write ratios and decides from the first whether a log dump
 * wants the validity list. The calculation works only on the context it is given; the update loads
 * that context, stores the results in the shared library state and compares the user figure with
 * the preference or the default. forceCollectionSet has to be set before the update, which reads
 * it once.
 */
#include "nandinfo/logs/write_amplification.hpp"

#include <cstdint>
#include <cstring>

#include "nandinfo/controller/library_state.hpp"
#include "nandinfo/health/loaded_legacy_stats.hpp"
#include "nandinfo/logs/structured_log.hpp"
#include "platform/platform.hpp"

namespace nandinfo {
namespace {

constexpr std::uint64_t kBytesPerUnit = 4096;
constexpr std::size_t kKeyCompareLimit = 100;

// The limit equals the size of a node's text, so a text without a terminating zero is not read
// past its end.
bool keyIs(const ContextNode& node, const char* name) { return std::strncmp(node.text, name, kKeyCompareLimit) == 0; }

// The threshold preference, when it is a usable one.
bool userWAmpThreshold(float& threshold) {
    const pv::Value v = platform::preferences().copyValue(kUserWAmpPreferenceKey, kNANDInfoPreferencesDomain);
    if (!v.isNumber() || !pv::isFloatType(v.numberType())) return false;
    const float t = v.asF32();
    // Stated as a negated range so that NaN, which fails both comparisons, is rejected as well.
    if (!(t > 0.0f && t < 10.0f)) return false;
    threshold = t;
    return true;
}

}  // namespace

WriteAmplification computeWriteAmplification(const LegacyStatsContext& cxt) {
    WriteAmplification out;
    const std::uint64_t hostWrites = cxt.hostWrites;
    // A device that has not written yet has amplified nothing.
    if (hostWrites == 0) return out;

    const std::uint32_t bytesPerVirtualBlock = cxt.pagesPerVirtualBlock * cxt.bytesPerPage;  // 32-bit on purpose
    // For example, 256 pages of 16384 bytes make 1024 units; 10 erases over 5120 host writes then
    // give 2.0.
    const std::uint64_t unitsPerVirtualBlock = bytesPerVirtualBlock / kBytesPerUnit;
    out.user = static_cast<double>(cxt.bandErases * unitsPerVirtualBlock) / static_cast<double>(hostWrites);

    std::uint64_t slcUnits = 0;
    std::uint64_t intermediateErases = 0;
    const ContextNode* key = cxt.keyHead;
    const ContextNode* value = cxt.valueHead;
    // The lists run in step, the nth value belonging to the nth key; a repeated key leaves its
    // last value.
    for (; key != nullptr && value != nullptr; key = key->next, value = value->next) {
        if (keyIs(*key, "pagesPerVirtualBlockSlc")) {
            slcUnits = value->value * cxt.bytesPerPage / kBytesPerUnit;
        } else if (keyIs(*key, "intermediateBandErases")) {
            intermediateErases = value->value;
        }
    }
    if (slcUnits != 0 && intermediateErases != 0) {
        out.intermediate =
            static_cast<double>(slcUnits) * static_cast<double>(intermediateErases) / static_cast<double>(hostWrites);
    }
    return out;
}

void updateWriteAmplification() {
    const std::shared_ptr<LibraryState> state = libraryState();
    StructuredLogSettings& log = state->structuredLog;
    log.currentUserWamp = 0;
    log.currentSysWamp = 0;
    bool need = log.forceCollectionSet;

    WriteAmplification figures;
    {
        const LoadedLegacyStats stats;
        // Without loaded statistics both figures stay 0, so only forceCollectionSet can still ask
        // for the list.
        if (stats.loaded()) figures = computeWriteAmplification(stats.context());
    }
    const float user = static_cast<float>(figures.user);
    log.currentUserWamp = user;
    log.currentSysWamp = static_cast<float>(figures.intermediate);

    float threshold = 0;
    if (userWAmpThreshold(threshold)) {
        need = need || user > threshold;
    } else {
        // Strictly greater: a figure of exactly 2.0 does not ask for the list.
        need = need || log.currentUserWamp > kDefaultUserWAmpThreshold;
    }
    log.needValidityList = need;
}

}  // namespace nandinfo
