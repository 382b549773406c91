// Every library entry point, with each of its platform calls failing in turn.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "nandinfo/analytics/options.hpp"
#include "nandinfo/controller/ean.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/health/health_summary.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/vm_freezer.hpp"
#include "nandinfo/health/whitelisted.hpp"
#include "nandinfo/health/whitelists.hpp"
#include "nandinfo/logs/structured_log.hpp"
#include "platform/sim/device.hpp"
#include "reliability/fault_sweep.hpp"
#include "reliability/result_checks.hpp"

namespace {

using sweep::EntryPoint;

constexpr std::string_view kMessage = "ESR_APIErrorMessage";

void expectSoundSweep(const EntryPoint& entry) {
    const sweep::SweepResult result = sweep::runSweep(entry);
    EXPECT_GT(result.calls, 0u) << entry.name << " made no platform call to fail";
    EXPECT_TRUE(result.failures.empty()) << entry.name << ": " << result.failures.size() << " of " << result.runs
                                         << " faulted runs failed:\n"
                                         << sweep::describeFailures(result);
}

bool isWhitelisted(nandinfo::Whitelist which, std::string_view key) {
    return nandinfo::whitelistDigits(which, key) >= 0;
}

// The keys of a dictionary that do not come from the device-level derived
// fields: what the controller supplied.
pv::Value controllerPart(const pv::Value& dict) {
    pv::Value out = pv::Dictionary();
    for (const auto& [key, value] : dict.entries()) {
        if (!key.starts_with("ESR_")) out.set(key, value);
    }
    return out;
}

// The run without faults is judged against itself.
const pv::Value& baselineOf(const pv::Value& r, const sweep::Expected& e) { return e.faulted ? e.baseline : r; }

// A health summary: the given constant entry, the message and health keys
// only; a summary that lost entries says why.
sweep::Problems checkHealthSummary(const pv::Value& r, const sweep::Expected& e, std::string_view constantKey,
                                   std::initializer_list<std::string_view> healthKeys) {
    if (sweep::Problems found = sweep::isDictionary(r); !found.none()) return found;
    sweep::Problems problems = sweep::hasString(r, kMessage);
    problems += sweep::keysWithin(r, [&](std::string_view key) {
        return key == kMessage || key == constantKey ||
               std::find(healthKeys.begin(), healthKeys.end(), key) != healthKeys.end();
    });
    problems += sweep::reportedWhenChanged(r, e.faulted, !(controllerPart(r) == controllerPart(baselineOf(r, e))));
    return problems;
}

sweep::Problems checkDravon(const pv::Value& r, const sweep::Expected& e) {
    sweep::Problems problems =
        checkHealthSummary(r, e, nandinfo::kNANDHealthInfoIsNANDRefurbishable,
                           {nandinfo::kNANDHealthInfoMaxPercentUsed, nandinfo::kNANDHealthInfoHostReadErrors,
                            nandinfo::kNANDHealthInfoMaxE2EErrors, nandinfo::kNANDHealthInfoNumGrownBadBlocks});
    if (r.isDictionary()) problems += sweep::hasValue(r, nandinfo::kNANDHealthInfoIsNANDRefurbishable, pv::I32(1));
    return problems;
}

sweep::Problems checkInternalLab(const pv::Value& r, const sweep::Expected& e) {
    sweep::Problems problems =
        checkHealthSummary(r, e, nandinfo::kNANDHealthInfoIsNANDRetirable,
                           {nandinfo::kNANDHealthInfoMaxPercentUsed, nandinfo::kNANDHealthInfoHostReadErrors,
                            nandinfo::kNANDHealthInfoMaxE2EErrors, nandinfo::kNANDHealthInfoSpareAvailablePercent,
                            nandinfo::kNANDHealthInfoNumGrownBadBlocks});
    if (!r.isDictionary()) return problems;
    const pv::Value retirable = r.get(nandinfo::kNANDHealthInfoIsNANDRetirable);
    if (!(retirable == pv::I32(0) || retirable == pv::I32(1))) {
        problems.add("IsNANDRetirable is " + retirable.describe());
    }
    return problems;
}

// No message to carry: a failure shows as the empty summary.
sweep::Problems checkOTA(const pv::Value& r, const sweep::Expected& e) {
    if (sweep::Problems found = sweep::isDictionary(r); !found.none()) return found;
    if (r.count() != 0 && !(r == baselineOf(r, e))) {
        return sweep::problem("neither the full summary nor the empty one: " + r.describe());
    }
    return {};
}

sweep::Problems checkWhitelistedFTL(const pv::Value& r, const sweep::Expected& e) {
    if (sweep::Problems found = sweep::isDictionary(r); !found.none()) return found;
    sweep::Problems problems = sweep::hasString(r, kMessage);
    problems += sweep::keysWithin(
        r, [](std::string_view key) { return isWhitelisted(nandinfo::Whitelist::RawNANDFTLCounters, key); });
    problems += sweep::reportedWhenChanged(r, e.faulted, !(controllerPart(r) == controllerPart(baselineOf(r, e))));
    return problems;
}

// Past MSP 0, an MSP that gives no size reads as the end of the list: the
// result may then end early without a message, but what it holds is unchanged.
sweep::Problems checkWhitelistedMSP(const pv::Value& r, const sweep::Expected& e) {
    if (sweep::Problems found = sweep::isDictionary(r); !found.none()) return found;
    const pv::Value& baseline = baselineOf(r, e);
    sweep::Problems problems = sweep::hasString(r, kMessage);
    std::size_t msps = 0;
    bool changed = false;
    for (const auto& [key, msp] : r.entries()) {
        if (key == kMessage) continue;
        if (key != std::to_string(msps++)) {
            problems.add("unexpected key \"" + key + "\"");
            continue;
        }
        if (sweep::Problems found = sweep::isDictionary(msp, "MSP " + key); !found.none()) {
            problems += found;
            continue;
        }
        problems += sweep::keysWithin(
            msp,
            [](std::string_view k) {
                return k.starts_with("ESR_") || isWhitelisted(nandinfo::Whitelist::RawNANDMSPCounters, k);
            },
            "MSP " + key);
        changed = changed || !(controllerPart(msp) == controllerPart(baseline.get(key)));
    }
    changed = changed || msps == 0 || msps > baseline.count() - 1;
    problems += sweep::reportedWhenChanged(r, e.faulted, changed);
    return problems;
}

constexpr std::array<std::string_view, 9> kEANKeys = {
    "EAN_imageSize_BIC",          "EAN_imageSize_LTH",
    "EAN_updateCount_FW",         "EAN_updateCount_BIC",
    "EAN_updateCount_LTH",        "EAN_updateCount_dConfig",
    "EAN_updateCount_fConfig",    "EAN_updateCount_NonEssentialFW",
    "EAN_updateCount_LowPowerEM",
};

// A failed firmware image read is a silent 0, and the device-level fields
// come and go with their services, so only the shape is fixed.
sweep::Problems checkStorageStats(const pv::Value& r, const sweep::Expected& e) {
    if (sweep::Problems found = sweep::isDictionary(r); !found.none()) return found;
    sweep::Problems problems = sweep::hasString(r, kMessage);
    problems += sweep::keysWithin(r, [](std::string_view key) {
        return key == kMessage || isWhitelisted(nandinfo::Whitelist::StorageStats, key);
    });
    for (std::string_view key : kEANKeys) {
        const pv::Value v = r.get(key);
        if (!(v == baselineOf(r, e).get(key) || v == pv::U64(0))) {
            problems.add("\"" + std::string(key) + "\" is " + v.describe());
        }
    }
    problems += sweep::reportedWhenChanged(r, e.faulted, false);
    return problems;
}

// Every controller call is needed for the statistics, a failed close
// included (it fails the load); the preference and the purgeable space only
// add entries.
sweep::Problems checkLegacyInfo(const pv::Value& r, const sweep::Expected& e) {
    if (!e.faulted) {
        if (r.count() >= 100) return {};
        return sweep::problem("the device gave no full dictionary: " + r.describe());
    }
    sweep::Problems problems = sweep::isLegacyInfo(r, e.baseline);
    const bool controllerFailed = e.failedCall.starts_with("registry.") && e.failedCall != "registry.release";
    if (problems.none() && controllerFailed != r.contains("com.zorva.NANDInfo.Error")) {
        problems.add(controllerFailed ? "a failed controller call gave a full dictionary"
                                      : "the error dictionary, though the controller answered");
    }
    return problems;
}

sweep::Problems checkVMFreezer(const pv::Value& r, const sweep::Expected& e) {
    if (sweep::Problems found = sweep::isDictionary(r); !found.none()) return found;
    if (!e.faulted && r.count() != 2) return sweep::problem("the device's swap-out thread was not found");
    if (r.count() != 0 && !(r == baselineOf(r, e)))
        return sweep::problem("neither the figures nor nothing: " + r.describe());
    return {};
}

// The default device's clock and boot make an analytics day. A boot
// identifier that cannot be read makes an aggregation day, which answers with
// the legacy NAND info dictionary (the reference: CopyNANDInfo without faults).
sweep::Problems checkCollection(std::int32_t options, const pv::Value& r, const sweep::Expected& e) {
    const bool testing = options == nandinfo::kNANDInfoOptionTesting;
    if (!e.faulted) {
        if ((options == 0) != !r) return sweep::problem("options " + std::to_string(options) + " gave " + r.describe());
        // The legacy views ask for the device-level fields without an FTL
        // dictionary, which records that as the process's first error when
        // nothing else did: the one message a healthy device may carry here.
        if (options == nandinfo::kNANDInfoOptionLogFTLToKavix &&
            r.get(kMessage).str() != nandinfo::kNoFTLDictionaryMessage) {
            return sweep::reportedWhenChanged(r, false, false);
        }
        return {};
    }
    if (!r) return options == 0 ? sweep::Problems() : sweep::problem("none");
    if (sweep::Problems found = sweep::isDictionary(r); !found.none()) return found;
    const bool legacy =
        r.contains("com.zorva.NANDInfo.NumVirtualBlocks") || r.get("com.zorva.NANDInfo.Error").isString();
    if (!testing && legacy) return sweep::isLegacyInfo(r, e.reference);
    if (options == 0) return sweep::problem("an analytics day answered " + r.describe());
    if (testing) return {};
    return sweep::hasString(r, kMessage) + sweep::hasString(r, "com.zorva.NANDInfo.ErrorMessage");
}

// Every failure answers false; so does the default device, whose controller
// class offers no content-deletion query.
sweep::Problems checkFalse(const pv::Value& r, const sweep::Expected&) {
    if (r == pv::Bool(false)) return {};
    return sweep::problem("answered " + r.describe());
}

// A controller that offers the query and recommends deleting content: true
// without faults, false when the connection or the query fails. A failed
// close is said, but the answer stands; a failed find of another class's
// controller changes nothing.
sweep::Problems checkRecommended(const pv::Value& r, const sweep::Expected& e) {
    if (!r.isBool()) return sweep::problem("answered " + r.describe());
    if (!e.faulted && !r.asBool()) return sweep::problem("the recommending controller answered false");
    if ((e.failedCall == "registry.open" || e.failedCall == "registry.callStructMethod") && r.asBool()) {
        return sweep::problem("answered true");
    }
    return {};
}

constexpr const char* kRecommendingController = R"({"registry": [{"id": "nand", "class": "RIRArozida",
    "driver": {"kind": "nand-controller", "contentDeletion": 1}}]})";

// The dump answers a boolean value: true on the default device. A failed
// phase of one list is logged, not fatal, but a dump that cannot find, open
// or describe the controller fails.
sweep::Problems checkDump(const pv::Value& r, const sweep::Expected& e) {
    if (!r.isBool()) return sweep::problem("answered " + r.describe());
    if (!e.faulted && !r.asBool()) return sweep::problem("the default device's dump failed");
    const bool cannotStart =
        e.failsEveryCall &&
        (e.failedCall == "registry.serviceMatching" || e.failedCall == "registry.getMatchingService" ||
         e.failedCall == "registry.open" || e.failedCall == "registry.searchProperty");
    if (cannotStart && r.asBool()) return sweep::problem("a dump that could not start answered true");
    return {};
}

// Every call of a read is needed, so a failure is 0; only a failed close or
// release comes after the answer and leaves it standing.
sweep::Problems checkEANRead(const pv::Value& r, const sweep::Expected& e) {
    if (!e.faulted) return r.asU64() != 0 ? sweep::Problems() : sweep::problem("the device gave 0");
    const bool afterTheAnswer = e.failedCall == "registry.close" || e.failedCall == "registry.release";
    const pv::Value expected = afterTheAnswer ? e.baseline : pv::U64(0);
    if (r == expected) return {};
    return sweep::problem("answered " + r.describe() + ", not " + expected.describe());
}

EntryPoint collection(std::int32_t options) {
    return {"CopyNANDInfoWithOptions(" + std::to_string(options) + ")",
            [options] { return nandinfo::CopyNANDInfoWithOptions(options); },
            [options](const pv::Value& r, const sweep::Expected& e) { return checkCollection(options, r, e); },
            [] { return nandinfo::CopyNANDInfo(); }};
}

// The day after the default device's: an aggregation day, which answers with
// the legacy NAND info dictionary whatever the options.
EntryPoint collectionOnAnAggregationDay(std::int32_t options) {
    constexpr double kDefaultNow = 1797768000;  // 2026-12-20T12:00:00Z, the default profile's clock
    return {"CopyNANDInfoWithOptions(" + std::to_string(options) + ") on an aggregation day",
            [options] { return nandinfo::CopyNANDInfoWithOptions(options); },
            [](const pv::Value& r, const sweep::Expected& e) {
                if (e.faulted) return sweep::isLegacyInfo(r, e.reference);
                if (r.count() >= 100) return sweep::Problems();
                return sweep::problem("no full legacy dictionary: " + r.describe());
            },
            [] { return nandinfo::CopyNANDInfo(); },
            {},
            [](sim::Device& device) { device.setNow(kDefaultNow + 86400); }};
}

EntryPoint eanRead(std::string name, std::uint64_t (*read)(std::uint32_t), const char (&code)[5]) {
    const std::uint32_t imageCode = nandinfo::fourCharCode(code);
    return {std::move(name), [read, imageCode] { return pv::U64(read(imageCode)); }, checkEANRead, {}};
}

TEST(LibrarySweep, CopyDravonNANDInfo) {
    expectSoundSweep({"CopyDravonNANDInfo", [] { return nandinfo::CopyDravonNANDInfo(); }, checkDravon, {}});
}
TEST(LibrarySweep, CopyInternalLabNANDInfo) {
    expectSoundSweep(
        {"CopyInternalLabNANDInfo", [] { return nandinfo::CopyInternalLabNANDInfo(); }, checkInternalLab, {}});
}
TEST(LibrarySweep, CopyOTANANDInfo) {
    expectSoundSweep({"CopyOTANANDInfo", [] { return nandinfo::CopyOTANANDInfo(); }, checkOTA, {}});
}
TEST(LibrarySweep, CopyWhitelistedNANDFTLInfo) {
    expectSoundSweep({"CopyWhitelistedNANDFTLInfo",
                      [] { return nandinfo::CopyWhitelistedNANDFTLInfo(0); },
                      checkWhitelistedFTL,
                      {}});
}
TEST(LibrarySweep, CopyWhitelistedNANDMSPInfo) {
    expectSoundSweep({"CopyWhitelistedNANDMSPInfo",
                      [] { return nandinfo::CopyWhitelistedNANDMSPInfo(0); },
                      checkWhitelistedMSP,
                      {}});
}
TEST(LibrarySweep, CopyWhitelistedStorageStats) {
    expectSoundSweep({"CopyWhitelistedStorageStats",
                      [] { return nandinfo::CopyWhitelistedStorageStats(0); },
                      checkStorageStats,
                      {}});
}
TEST(LibrarySweep, CopyNANDInfo) {
    expectSoundSweep({"CopyNANDInfo", [] { return nandinfo::CopyNANDInfo(); }, checkLegacyInfo, {}});
}
TEST(LibrarySweep, CopyVMFreezerNANDInfo) {
    expectSoundSweep({"CopyVMFreezerNANDInfo", [] { return nandinfo::CopyVMFreezerNANDInfo(); }, checkVMFreezer, {}});
}
TEST(LibrarySweep, CopyNANDInfoWithOptions0) { expectSoundSweep(collection(0)); }
TEST(LibrarySweep, CopyNANDInfoWithOptions1) { expectSoundSweep(collection(1)); }
TEST(LibrarySweep, CopyNANDInfoWithOptions2) { expectSoundSweep(collection(2)); }
TEST(LibrarySweep, CopyNANDInfoWithOptions0OnAnAggregationDay) { expectSoundSweep(collectionOnAnAggregationDay(0)); }
TEST(LibrarySweep, CopyNANDInfoWithOptions1OnAnAggregationDay) { expectSoundSweep(collectionOnAnAggregationDay(1)); }
TEST(LibrarySweep, DumpStorageStructuredLog) {
    expectSoundSweep({"DumpStorageStructuredLog",
                      [] { return nandinfo::DumpStorageStructuredLog(pv::Bool(false)); },
                      checkDump,
                      {}});
}
TEST(LibrarySweep, NandRecommendsContentDeletion) {
    expectSoundSweep(
        {"NandRecommendsContentDeletion", [] { return nandinfo::NandRecommendsContentDeletion(); }, checkFalse, {}});
}
TEST(LibrarySweep, NandRecommendsContentDeletionWhereTheControllerOffersIt) {
    expectSoundSweep({"NandRecommendsContentDeletion (recommending controller)",
                      [] { return nandinfo::NandRecommendsContentDeletion(); },
                      checkRecommended,
                      {},
                      kRecommendingController});
}
TEST(LibrarySweep, GetEANImageSize) { expectSoundSweep(eanRead("GetEANImageSize", nandinfo::GetEANImageSize, "dBIC")); }
TEST(LibrarySweep, GetEANUpdateCount) {
    expectSoundSweep(eanRead("GetEANUpdateCount", nandinfo::GetEANUpdateCount, "ifw1"));
}

}  // namespace
