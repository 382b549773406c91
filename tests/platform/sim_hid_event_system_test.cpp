// The simulated HID event system: sensors as services, which of them a
// client's description matches, events, the handles' lifetimes, and the
// profile errors of the "hid" member.
#include <string>

#include "platform/sim/sim_hid_event_system.hpp"
#include "support/sim_fixture.hpp"

namespace {

using platform::Handle;

// Three kinds of sensor: one with a reading, one whose reading is null and one without the member.
// The tests rely on this order, since services are taken by index.
constexpr const char* kProfile = R"({"hid": {"temperatureSensors": [
    {"locationID": {"$i32": 1413697621}, "celsius": 41.5},
    {"locationID": {"$i32": 7}, "celsius": null},
    {"locationID": {"$i32": 8}}]}})";

TEST(SimHIDEventSystem, SensorsAreServicesWithPropertiesAndTemperatureEvents) {
    auto device = loadProfileOrFail(kProfile);
    ASSERT_NE(device, nullptr);
    sim::SimHIDEventSystem& hid = device->hidEventSystem();
    const Handle client = hid.createClient();
    ASSERT_NE(client, 0u);
    // The services report these properties as I32, while the description uses I64 and U8, so a
    // match depends on the number and not on its width.
    hid.setMatching(client, pv::Dictionary({{"PrimaryUsagePage", pv::I64(65280)}, {"PrimaryUsage", pv::U8(5)}}));
    const Handle list = hid.copyServices(client);
    // Sensors without a reading are services as well; what they lack is the event.
    ASSERT_EQ(hid.serviceCount(list), 3u);
    // Valid indexes are 0 to 2; an index equal to the count yields the null handle.
    EXPECT_EQ(hid.serviceAt(list, 3), 0u);

    const Handle first = hid.serviceAt(list, 0);
    EXPECT_EQ(hid.copyServiceProperty(first, "LocationID"), pv::I32(1413697621));
    EXPECT_EQ(hid.copyServiceProperty(first, "PrimaryUsagePage"), pv::I32(65280));
    EXPECT_TRUE(hid.copyServiceProperty(first, "Product").isNone());
    EXPECT_EQ(hid.copyServiceEvent(first, 14), 0u) << "only temperature events";
    const Handle event = hid.copyServiceEvent(first, platform::kHIDEventTypeTemperature);
    ASSERT_NE(event, 0u);
    EXPECT_EQ(hid.eventFloatValue(event, 0xF0000), 41.5);
    // A field that the event does not carry reads as 0.0, so a caller cannot tell it from a real
    // zero by the value alone.
    EXPECT_EQ(hid.eventFloatValue(event, 0xF0001), 0.0);
    // Starts at 1 to cover the null and the absent reading, which both give no event.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(hid.copyServiceEvent(hid.serviceAt(list, i), platform::kHIDEventTypeTemperature), 0u) << i;
    }
    // The three are the client, the list and the event. Handles from serviceAt are not counted,
    // and the test never releases them.
    EXPECT_EQ(hid.live().total(), 3u);

    // The services go with their list.
    hid.release(list);
    EXPECT_TRUE(hid.copyServiceProperty(first, "LocationID").isNone());
    // The event is still live after its list has gone and needs a release of its own.
    hid.release(event);
    hid.release(client);
    EXPECT_EQ(hid.live().total(), 0u);
}

TEST(SimHIDEventSystem, DescriptionsSelectByEqualProperties) {
    auto device = loadProfileOrFail(kProfile);
    ASSERT_NE(device, nullptr);
    sim::SimHIDEventSystem& hid = device->hidEventSystem();
    struct Case {
        const char* label;
        pv::Value matching;  // none: no description set
        std::size_t services;
    };
    // All pairs of a description must hold: with usage 6 the page still matches, but no service is
    // selected. LocationID 7 picks the second sensor alone. A value that is not a dictionary
    // selects nothing, whereas setting no description selects all three.
    const Case cases[] = {
        {"no description", pv::Value(), 3},
        {"sensor usage", pv::Dictionary({{"PrimaryUsagePage", pv::I32(0xFF00)}, {"PrimaryUsage", pv::I32(5)}}), 3},
        {"another usage", pv::Dictionary({{"PrimaryUsagePage", pv::I32(0xFF00)}, {"PrimaryUsage", pv::I32(6)}}), 0},
        {"a location", pv::Dictionary({{"LocationID", pv::I64(7)}}), 1},
        {"negative is not large", pv::Dictionary({{"PrimaryUsage", pv::I64(-5)}}), 0},
        {"not a dictionary", pv::String("sensors"), 0},
    };
    for (const Case& c : cases) {
        const Handle client = hid.createClient();
        // An empty Value tests false, so the first case leaves its client without any description
        // instead of setting an empty one.
        if (c.matching) hid.setMatching(client, c.matching);
        const Handle list = hid.copyServices(client);
        // Only the count is compared, so a case that expects 0 accepts an empty list and a null
        // handle alike.
        EXPECT_EQ(hid.serviceCount(list), c.services) << c.label;
        hid.release(list);
        hid.release(client);
    }
    EXPECT_EQ(hid.live().total(), 0u);
}

TEST(SimHIDEventSystem, FailuresComeFromTheMemberOrTheInjector) {
    auto device = loadProfileOrFail(R"({"hid": {"clientFails": true}})");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->hidEventSystem().createClient(), 0u);

    // Replaces the whole member: clientFails is gone with the old one, so creating a client works
    // again and the refusal moves to copyServices.
    device->setMember("hid", pv::Dictionary({{"servicesFail", pv::Bool(true)}}));
    sim::SimHIDEventSystem& hid = device->hidEventSystem();
    const Handle client = hid.createClient();
    ASSERT_NE(client, 0u);
    EXPECT_EQ(hid.copyServices(client), 0u);
    // Clearing the member takes servicesFail away, so the next refusal cannot be owed to it. The
    // injector is then told to fail this call by name.
    device->setMember("hid", pv::Value());
    device->faults().failing.insert("hid.copyServices");
    EXPECT_EQ(hid.copyServices(client), 0u);
    hid.release(client);
    // The refused calls left no handle behind; the one client was all there was to release.
    EXPECT_EQ(hid.live().total(), 0u);
}

TEST(SimHIDEventSystemProfile, BadMembersNameTheProblemAndWhere) {
    struct Case {
        const char* hid;
        const char* error;
    };
    const Case cases[] = {
        {R"({"clientFails": 1})", "/hid/clientFails: expected a boolean, found an integer"},
        {R"({"servicesFail": "yes"})", "/hid/servicesFail: expected a boolean, found a string"},
        {R"({"sensors": []})", R"(/hid/sensors: unknown member "sensors")"},
    };
    for (const Case& c : cases) {
        // Each case holds only the member's value, which is wrapped into a full profile here. The
        // second argument is the name that errors start with.
        const sim::ProfileResult result =
            sim::loadProfileText(std::string(R"({"hid": )") + c.hid + "}", "p.json", nullptr);
        EXPECT_EQ(loadError(result), std::string("p.json: ") + c.error) << c.hid;
    }
}

}  // namespace
