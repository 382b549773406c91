#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/sim/device.hpp"

namespace {

// The current platform outlives a test, so it is cleared here; otherwise the next test, which may
// expect none, would start with this one's.
class CurrentPlatformTest : public ::testing::Test {
protected:
    void TearDown() override { platform::setCurrent(nullptr); }
};

// Seconds since the Unix epoch with their fraction, the scale on which the platform clock is
// compared.
double realNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

TEST_F(CurrentPlatformTest, WithoutAPlatformEveryServiceFailsQuietly) {
    ASSERT_EQ(platform::current(), nullptr);
    auto& reg = platform::registry();
    EXPECT_TRUE(reg.serviceMatching("Controller").isNone());
    EXPECT_EQ(reg.getMatchingService(pv::Dictionary()), 0u);
    // The handle starts at 9, and is set to 9 again before each call, so that reading 0 afterwards
    // proves the failing call wrote it.
    platform::Handle h = 9;
    EXPECT_EQ(reg.getMatchingServices(pv::Dictionary(), h), platform::kErrorUnsupported);
    EXPECT_EQ(h, 0u);
    h = 9;
    EXPECT_EQ(reg.createIterator("IOService", true, h), platform::kErrorUnsupported);
    EXPECT_EQ(h, 0u);
    h = 9;
    EXPECT_EQ(reg.open(0x1001, 0, h), platform::kErrorUnsupported);
    EXPECT_EQ(h, 0u);
    std::uint8_t out[4];
    // On entry the size is the room in the buffer, here 4; the failing call must set it to 0 so
    // that a caller does not read bytes that were not written.
    std::size_t size = sizeof out;
    EXPECT_EQ(reg.callStructMethod(1, 1, {}, out, &size), platform::kErrorUnsupported);
    EXPECT_EQ(size, 0u);
    std::uint64_t scalars[1];
    std::uint32_t count = 1;
    EXPECT_EQ(reg.callScalarMethod(1, 1, {}, scalars, &count), platform::kErrorUnsupported);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(reg.close(1), platform::kErrorUnsupported);
    EXPECT_EQ(reg.release(1), platform::kErrorUnsupported);
    EXPECT_FALSE(reg.iteratorIsValid(1));

    EXPECT_TRUE(platform::answers().copyAnswer("ProductVersion").isNone());
    EXPECT_FALSE(platform::answers().boolAnswer("x"));
    // With nothing to ask, the caller's own default comes back; -7 is a value that a fixed 0 could
    // not pass for.
    EXPECT_EQ(platform::answers().int64Answer("x", -7), -7);
    EXPECT_FALSE(platform::preferences().setValue("k", pv::I32(1), "d"));
    EXPECT_TRUE(platform::preferences().copyValue("k", "d").isNone());
    EXPECT_FALSE(platform::preferences().synchronize("d"));
    // These calls return nothing, so the check is only that they can be made with no log or
    // console behind them.
    platform::diagnosticsLog().write(6, platform::DiagLevel::Error, "dropped");
    platform::systemLog().write(platform::SysLevel::Notice, "dropped");
    platform::console().out("dropped");
    platform::console().err("dropped");

    // The builder still returns an object, so callers need no null check; the failure arrives with
    // each call on it, and the message names the file concerned.
    auto archive = platform::archiveBuilder().create();
    ASSERT_NE(archive, nullptr);
    const diag::Status added = archive->addFile("/var/log/a.log");
    EXPECT_EQ(added.reason(), diag::Reason::Unsupported);
    EXPECT_NE(added.message().find("/var/log/a.log"), std::string::npos) << added.message();
    const diag::Result<std::string> written = archive->writeTempFile("logs-XXXXXX", "/tmp", ".tar.gz");
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.status().detail().empty());
}

TEST_F(CurrentPlatformTest, WithoutAPlatformTheClockAndHostAreTheMachines) {
    auto& clock = platform::clock();
    const double now = clock.now();
    // Five seconds leave room for a slow machine between the two readings of the clock.
    EXPECT_NEAR(now, realNow(), 5.0);
    EXPECT_GT(clock.bootTime(), 0.0);
    EXPECT_LE(clock.bootTime(), now);
    EXPECT_FALSE(clock.timeZone().empty());
    EXPECT_EQ(platform::host().temporaryDirectory(), std::filesystem::temp_directory_path().string());
}

TEST_F(CurrentPlatformTest, InstalledServicesAreUsedAndMissingOnesStandIn) {
    sim::FaultInjector faults;
    auto reg = std::make_shared<sim::SimRegistry>(faults);
    sim::EntryDescriptor descriptor;
    descriptor.className = "Controller";
    ASSERT_TRUE(reg->addEntry(descriptor));
    auto p = std::make_shared<platform::Platform>();
    // Only the registry is filled in; the other members stay null, so their accessors must fall
    // back one by one and not as a whole.
    p->registry = reg;
    platform::setCurrent(p);
    EXPECT_EQ(platform::current(), p);
    // Comparing addresses shows that the installed object itself is handed out, not a copy or a
    // wrapper.
    EXPECT_EQ(&platform::registry(), reg.get());

    platform::Handle h = platform::registry().getMatchingService(platform::registry().serviceMatching("Controller"));
    EXPECT_NE(h, 0u);
    EXPECT_EQ(platform::registry().release(h), platform::kSuccess);
    EXPECT_EQ(platform::answers().int64Answer("x", 3), 3);  // no answers on this platform

    platform::setCurrent(nullptr);
    EXPECT_EQ(platform::current(), nullptr);
    // reg still owns the simulated registry, so its address cannot have been reused and the
    // comparison means something.
    EXPECT_NE(&platform::registry(), reg.get());
    EXPECT_EQ(reg->live().total(), 0u);
}

// Every service in the list: with no platform its accessor hands out its
// stand-in; a simulated device fills every member, and the accessor hands out
// that member.
TEST_F(CurrentPlatformTest, EveryListedServiceStandsInAndTheDeviceWiresEachOne) {
    // services.def is a list of macro calls, included twice with a different meaning for each
    // pass, so a service added to the list is tested without touching this code. Names are
    // collected rather than failing at the first, so one run reports every service that is wired
    // wrongly.
    std::vector<std::string> wrong;
#define DIAG_PLATFORM_SERVICE(Type, member, StandIn) \
    if (&platform::member() != &platform::Type::standIn()) wrong.push_back("no platform: " #member);
#include "platform/services.def"
#undef DIAG_PLATFORM_SERVICE

    sim::Device device;
    device.install();
    const std::shared_ptr<platform::Platform> p = device.platform();
#define DIAG_PLATFORM_SERVICE(Type, member, StandIn)      \
    if (!p->member)                                       \
        wrong.push_back("device leaves empty: " #member); \
    else if (&platform::member() != p->member.get())      \
        wrong.push_back("not the device's: " #member);    \
    if (&platform::member() == &platform::Type::standIn()) wrong.push_back("stand-in on the device: " #member);
#include "platform/services.def"
#undef DIAG_PLATFORM_SERVICE
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// A reference handed out stays usable when the platform is replaced under
// it; it is let go the next time that service is asked for.
TEST_F(CurrentPlatformTest, ReplacedServiceLivesAsLongAsItsLastReference) {
    sim::FaultInjector faults;
    auto reg = std::make_shared<sim::SimRegistry>(faults);
    // The weak pointer watches the registry without keeping it alive.
    std::weak_ptr<sim::SimRegistry> watch = reg;
    auto p = std::make_shared<platform::Platform>();
    // Both pointers are moved away, so the test itself owns nothing, and how long the registry
    // lives depends on the platform and the accessor alone.
    p->registry = std::move(reg);
    platform::setCurrent(std::move(p));

    platform::Registry& held = platform::registry();
    platform::setCurrent(nullptr);
    // The platform is gone, so the registry lives only because the accessor held on to what it
    // last handed out.
    ASSERT_FALSE(watch.expired());
    EXPECT_TRUE(held.serviceMatching("Controller").isDictionary());
    EXPECT_EQ(watch.lock()->live().total(), 0u);

    // This call has a different object to return and lets go of the old one; from here on `held`
    // must not be used.
    platform::registry();
    EXPECT_TRUE(watch.expired());
}

TEST(LevelNames, EveryLevelHasItsName) {
    using platform::DiagLevel;
    using platform::SysLevel;
    EXPECT_EQ(platform::diagLevelName(DiagLevel::Default), "default");
    EXPECT_EQ(platform::diagLevelName(DiagLevel::Debug), "debug");
    EXPECT_EQ(platform::diagLevelName(DiagLevel::Error), "error");
    const std::pair<SysLevel, const char*> sys[] = {
        {SysLevel::Emergency, "emergency"}, {SysLevel::Alert, "alert"},     {SysLevel::Critical, "critical"},
        {SysLevel::Error, "error"},         {SysLevel::Warning, "warning"}, {SysLevel::Notice, "notice"},
        {SysLevel::Info, "info"},           {SysLevel::Debug, "debug"},
    };
    for (const auto& [level, name] : sys) EXPECT_EQ(platform::sysLevelName(level), name);
}

}  // namespace
