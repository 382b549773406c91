// The simulated purgeable-space service, answering from the profile.
#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "support/sim_fixture.hpp"

namespace {

// A request that names a volume. Both tests use it where the request itself must not be the reason
// for an empty answer.
const pv::Value kVarVolume = pv::Dictionary({{"CACHE_DELETE_VOLUME", pv::String("/private/var")}});

TEST(SimPurgeable, AnswersACopyOfTheResultForAVolume) {
    auto device = loadProfileOrFail(R"({"purgeable": {"available": true, "result":
        {"CACHE_DELETE_TOTAL_AVAILABLE": {"$u64": 1073741824}, "CACHE_DELETE_NONPURGEABLE_AMOUNT": 5}}})");
    ASSERT_TRUE(device);
    // Installing comes first: purgeableSpace() answers for whichever platform is current when it
    // is called.
    device->install();
    platform::PurgeableSpace& service = platform::purgeableSpace();
    ASSERT_TRUE(service.itemizedPurgeableSpaceAvailable());

    pv::Value first = service.copyItemizedPurgeableSpace(kVarVolume);
    // The plain 5 in the profile becomes a signed 64-bit number, while the $u64 form stays
    // unsigned; the comparison covers both types.
    EXPECT_EQ(first, pv::Dictionary({{"CACHE_DELETE_TOTAL_AVAILABLE", pv::U64(1073741824)},
                                     {"CACHE_DELETE_NONPURGEABLE_AMOUNT", pv::I64(5)}}));
    // Overwrites the caller's value with 0. If the service handed out its own storage, the next
    // answer would show 0 instead of 1073741824.
    first.set("CACHE_DELETE_TOTAL_AVAILABLE", pv::U64(0));
    EXPECT_EQ(service.copyItemizedPurgeableSpace(kVarVolume).get("CACHE_DELETE_TOTAL_AVAILABLE"), pv::U64(1073741824));

    // A request that names no volume gets nothing.
    EXPECT_TRUE(service.copyItemizedPurgeableSpace(pv::Dictionary()).isNone());
    EXPECT_TRUE(service.copyItemizedPurgeableSpace({}).isNone());
}

TEST(SimPurgeable, UnavailableOrWithoutResultAnswersNothing) {
    const char* profiles[] = {
        R"({"purgeable": {"available": false, "result": {"CACHE_DELETE_TOTAL_AVAILABLE": 1}}})",
        R"({"purgeable": {"available": true, "result": null}})",
        R"({"purgeable": {"available": true}})",
        R"({})",
    };
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        auto device = loadProfileOrFail(profile);
        ASSERT_TRUE(device);
        // Each round replaces the platform installed by the one before.
        device->install();
        EXPECT_TRUE(platform::purgeableSpace().copyItemizedPurgeableSpace(kVarVolume).isNone());
    }
    // With no platform current, the accessor must still return a service that can be asked, and
    // that service has nothing to offer.
    platform::setCurrent(nullptr);
    EXPECT_FALSE(platform::purgeableSpace().itemizedPurgeableSpaceAvailable());
    EXPECT_TRUE(platform::purgeableSpace().copyItemizedPurgeableSpace(kVarVolume).isNone());
}

}  // namespace
