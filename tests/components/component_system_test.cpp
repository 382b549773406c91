// The "System" reporter: the base class's table, then the two media
// identifiers and the VoiceOver state; each identifier renews the
// expiration date preference first.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_classes.hpp"
#include "components/component_system.hpp"
#include "pv/json.hpp"
#include "reporter/host_calls.hpp"
#include "support/sim_fixture.hpp"

namespace {

constexpr double kNow = 1797768000.0;  // 2026-12-20T12:00:00Z
// 14 days of 86400 seconds each.
constexpr double kFourteenDays = 1209600.0;

class SystemReporter : public SimTest {
protected:
    // The clock is pinned so that the renewed expiration can be compared exactly, as kNow plus a
    // fixed span, rather than within a tolerance.
    void SetUp() override {
        SimTest::SetUp();
        device.setNow(kNow);
        device.setTimeZone("UTC");
    }

    // Goes through the registered classes by the name "System", as a host call does, instead of
    // building the reporter directly. Presence is checked with EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    pv::Value reportSystem() {
        diag::registerComponentClasses();
        const diag::HostCallsResult calls = diag::makeHostCalls(diag::RHComponentIdentity{"System", std::nullopt});
        EXPECT_TRUE(calls.present);
        return calls.attributes;
    }

    // Reads the store itself rather than asking the reporter; the value is none until something
    // has written it.
    pv::Value expiration() {
        return platform::preferences().copyValue("MediaIDsExpirationDate", "com.zorva.Diagnostics");
    }
};

TEST_F(SystemReporter, AddsTheIdentifiersAndVoiceOverAfterTheBaseTable) {
    device.setMember("persistentIds", pv::Dictionary({{"0", pv::String("QOBS-1")}, {"1", pv::String("MEDIA-1")}}));
    device.setMember("accessibility", pv::Dictionary({{"voiceOver", pv::I32(1)}}));
    const pv::Value a = reportSystem();
    std::vector<std::string> keys = a.keys();
    // Keeps keys.end() - 3 below from stepping in front of the first key.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
              (std::vector<std::string>{"qobsID", "mediaID", "voiceOverEnabled"}));
    EXPECT_EQ(keys.front(), "systemUptime");
    EXPECT_EQ(a.get("qobsID"), pv::String("QOBS-1"));
    EXPECT_EQ(a.get("mediaID"), pv::String("MEDIA-1"));
    EXPECT_EQ(a.get("voiceOverEnabled"), pv::Bool(true));
    EXPECT_LOG(device, "diag", 6, "default", "Running [ComponentSystem]");
    // Only the base class's accessors write their names.
    EXPECT_EQ(device.logs().countSubstring("diag", 6, "default", "-[ComponentSystem "), 0u);
}

TEST_F(SystemReporter, MissingIdentifiersAreNull) {
    const pv::Value a = reportSystem();
    EXPECT_TRUE(a.get("qobsID").isNull());
    EXPECT_TRUE(a.get("mediaID").isNull());
    EXPECT_EQ(a.get("voiceOverEnabled"), pv::Bool(false));
}

TEST_F(SystemReporter, AnyNonZeroVoiceOverStateIsOn) {
    struct Case {
        pv::Value state;
        bool on;
    };
    // The values -1 and 7 rule out a test for exactly 1 or for greater than 0.
    const Case cases[] = {{pv::I32(0), false}, {pv::I32(1), true}, {pv::I32(-1), true}, {pv::I32(7), true}};
    diag::ComponentSystem reporter;
    for (const Case& c : cases) {
        device.setMember("accessibility", pv::Dictionary({{"voiceOver", c.state}}));
        EXPECT_EQ(reporter.voiceOverEnabled(), c.on) << c.state.describe();
    }
}

TEST_F(SystemReporter, EachIdentifierRenewsTheExpirationDateFourteenDaysAhead) {
    diag::ComponentSystem reporter;
    EXPECT_TRUE(expiration().isNone());
    // Called only for its side effect on the preference; the identifier itself is not looked at.
    reporter.qobsID();
    EXPECT_EQ(expiration(), pv::Date(kNow + kFourteenDays));
    // Moving the clock by 60 seconds tells the second renewal from the first: 1798977600 becomes
    // 1798977660, so a mediaID that wrote nothing would fail here.
    device.setNow(kNow + 60);
    reporter.mediaID();
    EXPECT_EQ(expiration(), pv::Date(kNow + 60 + kFourteenDays));
}

TEST_F(SystemReporter, AReportLeavesTheExpirationDateInTheDiagnosticsDomainOnDisk) {
    reportSystem();
    EXPECT_EQ(expiration(), pv::Date(kNow + kFourteenDays));
    const std::filesystem::path file =
        std::filesystem::path(device.stateDir()) / "preferences" / "com.zorva.Diagnostics.json";
    ASSERT_TRUE(std::filesystem::exists(file));
}

TEST_F(SystemReporter, AFailingPreferencesStoreStillGivesTheIdentifier) {
    device.setMember("persistentIds", pv::Dictionary({{"1", pv::String("MEDIA-1")}}));
    device.faults().failAt = 1;  // the expiration date's store
    EXPECT_EQ(diag::ComponentSystem().mediaID(), pv::String("MEDIA-1"));
    // Shows that the store really was tried and failed; otherwise the test would also pass if
    // mediaID never touched the preferences.
    EXPECT_EQ(device.faults().injected, 1u);
}

}  // namespace
