// The temperature sensor reporter against the simulated HID event system:
// location keys, which sensors are reported and how, presence, and that every
// client, list and event is given back.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_sensor_temperature.hpp"
#include "platform/sim/sim_hid_event_system.hpp"
#include "support/sim_fixture.hpp"

namespace {

using Keys = std::vector<std::string>;

constexpr const char* kCreateFailed = "[ERROR] - Could not create HID event system.";

// Packs four characters with the first in the top byte, so 'A', 'B', 'C', 'D' gives 0x41424344.
// Each goes through unsigned char first, because a negative char would sign-extend and overwrite
// the bytes above it.
constexpr std::int32_t fourChars(char a, char b, char c, char d) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// Takes values instead of plain numbers, so that a test can hand in the wrong kind, a null or
// nothing at all for either field.
pv::Value sensor(pv::Value locationID, pv::Value celsius) {
    pv::Value s = pv::Dictionary({{"locationID", locationID}});
    s.set("celsius", celsius);
    return s;
}

// Each test describes its sensors with sensors(), questions the one reporter and then passes
// through TearDown, which checks that no handle is left. The tests therefore cover leaks on
// failing paths too, without saying so themselves.
class SensorTemperature : public SimTest {
protected:
    // The failure switches sit in the same dictionary as the sensor list, and each call sets the
    // "hid" member again as one value.
    void sensors(std::vector<pv::Value> list, pv::Value flags = pv::Dictionary()) {
        flags.set("temperatureSensors", pv::Array(std::move(list)));
        device.setMember("hid", flags);
    }

    // The reporter is a fixture member and still exists here, so its destructor cannot hide a
    // client it failed to give back.
    void TearDown() override {
        const sim::HIDLiveHandles live = device.hidEventSystem().live();
        EXPECT_EQ(live.total(), 0u) << live.clients << " clients, " << live.lists << " lists, " << live.events
                                    << " events left";
        SimTest::TearDown();
    }

    diag::ComponentSensorTemperature reporter;
};

TEST_F(SensorTemperature, LocationKeys) {
    struct Case {
        std::int32_t location;
        std::string key;
    };
    // A printable top byte makes the four bytes the key as they stand. Otherwise the key is the
    // signed decimal number, right-aligned to three places and followed by a blank: 7 gives two
    // blanks, the digit and a blank, while 1234 is already wider and gains only the last blank.
    // 0x1F414243 is 524370499, and 0x80414243 is negative as a signed value.
    const Case cases[] = {
        {fourChars('A', 'B', 'C', 'D'), "ABCD"},
        {fourChars(' ', 'x', 'y', 'z'), " xyz"},          // a blank is printable
        {fourChars('T', 0x01, 0x7F, '!'), "T\x01\x7F!"},  // only the top byte is tested
        {7, "  7 "},
        {1234, "1234 "},
        {0, "  0 "},
        {fourChars(0x1F, 'A', 'B', 'C'), "524370499 "},   // control character on top
        {fourChars(0x7F, 'A', 'B', 'C'), "2134983235 "},  // DEL on top
        {static_cast<std::int32_t>(0x80414243u), "-2143206845 "},
        {-1, " -1 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reporter.parseHIDLocationID(c.location), c.key) << c.location;
    }
}

TEST_F(SensorTemperature, ReportsEverySensorWithALocationUnderItsKey) {
    // The skipping happens outside parseHIDLocationID, which does format -1 when asked directly.
    // 0x100000000 has only zeros in its low 32 bits, so cutting it down would show up as an extra
    // key for location 0.
    sensors({
        sensor(pv::I32(fourChars('T', 'C', 'P', 'U')), pv::F64(41.5)),
        sensor(pv::I32(7), pv::Null()),             // no temperature event
        sensor(pv::I32(-1), pv::F64(10)),           // no location
        sensor(pv::String("TSOC"), pv::F64(11)),    // not a number
        sensor(pv::I64(0x100000000), pv::F64(12)),  // not a 32-bit value
        sensor(pv::Value(), pv::F64(13)),           // no LocationID property at all
        sensor(pv::I32(static_cast<std::int32_t>(0x80414243u)), pv::F64(-5.25)),
        sensor(pv::I32(fourChars('T', 'C', 'P', 'U')), pv::F64(43)),  // the same key again
    });
    ASSERT_TRUE(reporter.isPresent());
    pv::Value attributes = pv::Dictionary();
    reporter.populateAttributes(attributes);
    // Eight sensors leave three keys. The repeated TCPU keeps its first position but takes the
    // later value, 43 instead of 41.5.
    EXPECT_EQ(attributes.keys(), (Keys{"TCPU", "  7 ", "-2143206845 "}));
    EXPECT_EQ(attributes.get("TCPU"), pv::F64(43));
    // The key list above already proves that this key exists, so the null is a stored value: a
    // sensor without a reading is reported, not dropped.
    EXPECT_TRUE(attributes.get("  7 ").isNull());
    EXPECT_EQ(attributes.get("-2143206845 "), pv::F64(-5.25));
    EXPECT_EQ(device.logs().lines().size(), 0u) << describeLogs(device.logs());
}

TEST_F(SensorTemperature, KeepsTheClientOnlyWhileItWorks) {
    sensors({sensor(pv::I32(fourChars('T', 'C', 'P', 'U')), pv::F64(41.5))});
    ASSERT_TRUE(reporter.systemClientSetup());
    const platform::Handle client = reporter.HIDEventSystem();
    EXPECT_NE(client, 0u);
    EXPECT_EQ(reporter.HIDEventSystem(), client) << "a second client was made";
    EXPECT_EQ(device.hidEventSystem().live().clients, 1u);
    // An explicit setup needs this explicit release; without it the client would still be counted
    // in TearDown.
    reporter.systemClientRelease();
    EXPECT_EQ(device.hidEventSystem().live().clients, 0u);

    // Each question makes a fresh client and gives it back.
    EXPECT_EQ(reporter.temperatureData().count(), 1u);
    EXPECT_EQ(device.hidEventSystem().live().total(), 0u);
    EXPECT_TRUE(reporter.isPresent());
    EXPECT_EQ(device.hidEventSystem().live().total(), 0u);
}

TEST_F(SensorTemperature, EmptyListIsPresentWithNothingToReport) {
    // Together with the next test this shows that presence depends on getting a service list, not
    // on the list having entries.
    sensors({});
    EXPECT_TRUE(reporter.isPresent());
    pv::Value attributes = pv::Dictionary();
    reporter.populateAttributes(attributes);
    EXPECT_EQ(attributes.count(), 0u);
}

TEST_F(SensorTemperature, NoServiceListIsAbsentAndEmpty) {
    // A valid sensor is configured on purpose, so the absence can come only from the failing list.
    // The client made before that failure must still be released.
    sensors({sensor(pv::I32(7), pv::F64(30))}, pv::Dictionary({{"servicesFail", pv::Bool(true)}}));
    EXPECT_FALSE(reporter.isPresent());
    EXPECT_EQ(reporter.temperatureData().count(), 0u);
}

TEST_F(SensorTemperature, ClientThatCannotBeMadeIsLoggedAtEveryAttempt) {
    sensors({sensor(pv::I32(7), pv::F64(30))}, pv::Dictionary({{"clientFails", pv::Bool(true)}}));
    EXPECT_FALSE(reporter.isPresent());
    pv::Value attributes = pv::Dictionary();
    reporter.populateAttributes(attributes);
    EXPECT_EQ(attributes.count(), 0u);
    EXPECT_EQ(reporter.HIDEventSystem(), 0u);
    // Three calls above need a client and three lines result, so a failed attempt is not
    // remembered and the next call tries again.
    EXPECT_LOG_COUNT(device, "diag", 6, "error", kCreateFailed, 3);
}

TEST_F(SensorTemperature, DeviceWithoutSensorsStillHasTheEventSystem) {
    EXPECT_TRUE(reporter.isPresent());
    EXPECT_EQ(reporter.temperatureData().count(), 0u);
    EXPECT_NO_LOG(device, "diag", 6, "error", kCreateFailed);
}

}  // namespace
