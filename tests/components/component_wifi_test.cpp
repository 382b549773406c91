// The Wi-Fi reporter against the simulated Wi-Fi manager library. The
// library's entry points are kept with the platform once resolved, so every
// test's fresh device starts without them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_wifi.hpp"
#include "platform/sim/sim_dynamic_library.hpp"
#include "support/sim_fixture.hpp"

namespace {

using Keys = std::vector<std::string>;

// Both paths are listed in the order they are tried, and the loader's own error is the one for the
// last path.
constexpr const char* kLibraryMissing =
    "Could not load the Wi-Fi manager library (/usr/lib/zorva/libwifimanager.so, "
    "/system/lib/zorva/libwifimanager.so): /system/lib/zorva/libwifimanager.so: cannot open shared object file: "
    "No such file or directory";

class WiFi : public SimTest {
protected:
    // Replaces the whole "wifi" member, so a setting from an earlier call, such as a missing
    // library, does not linger.
    void wifi(pv::Value member) { device.setMember("wifi", std::move(member)); }

    // Runs after every test in this fixture, including those where a step fails, so each path
    // through the reporter has to release the client it made. The count is read before the base
    // fixture is torn down.
    void TearDown() override {
        EXPECT_EQ(device.dynamicLibraryLoader().liveWiFiClients(), 0) << "a Wi-Fi manager client was kept";
        SimTest::TearDown();
    }

    diag::ComponentWiFi reporter;
};

TEST_F(WiFi, CountsTheManagersDevicesAndLoadsTheLibraryOnce) {
    wifi(pv::Dictionary({{"devices", pv::I64(2)}}));
    EXPECT_EQ(reporter.wifiDeviceCount(), pv::U64(2));
    EXPECT_TRUE(reporter.isPresent());
    // Another reporter in the same process uses the entry points already found,
    // even on a device that would no longer load the library.
    wifi(pv::Dictionary({{"library", pv::String("missing")}}));
    // The member set just above names no devices, yet 2 is still expected: the answer comes
    // through the library that is already loaded.
    EXPECT_EQ(diag::ComponentWiFi().wifiDeviceCount(), pv::U64(2));
    // Three questions from two reporters, but a single load.
    EXPECT_EQ(device.dynamicLibraryLoader().loads(), 1u);
    EXPECT_EQ(device.logs().lines().size(), 0u) << describeLogs(device.logs());
}

TEST_F(WiFi, NoDeviceListCountsNone) {
    wifi(pv::Dictionary({{"devices", pv::Null()}}));
    // A missing list is a known count of zero, an unsigned 0, and not the signed -1 that stands
    // for unknown.
    EXPECT_EQ(reporter.wifiDeviceCount(), pv::U64(0));
    EXPECT_FALSE(reporter.isPresent());
}

TEST_F(WiFi, ClientThatCannotBeMadeLeavesTheCountUnknown) {
    wifi(pv::Dictionary({{"devices", pv::I64(1)}, {"clientFails", pv::Bool(true)}}));
    EXPECT_EQ(reporter.wifiDeviceCount(), pv::I64(diag::DAWiFiDeviceCountUnknown));
    // The unknown count is not zero, so presence must not be decided by a plain comparison with
    // zero.
    EXPECT_FALSE(reporter.isPresent());
    // Two errors for two questions: isPresent makes its own attempt and the first failure is not
    // remembered.
    EXPECT_LOG_COUNT(device, "diag", 6, "error", "WiFiManagerClientCreate failed", 2);
}

// The library that cannot be loaded ends nothing: the failure is logged, the
// count is unknown and the next question tries again.
TEST_F(WiFi, LibraryThatCannotBeLoadedLeavesTheCountUnknown) {
    wifi(pv::Dictionary({{"library", pv::String("missing")}}));
    EXPECT_EQ(reporter.wifiDeviceCount(), pv::I64(-1));
    EXPECT_FALSE(reporter.isPresent());
    EXPECT_LOG_COUNT(device, "diag", 6, "error", kLibraryMissing, 2);

    wifi(pv::Dictionary({{"devices", pv::I64(1)}}));
    // The same reporter succeeds once the library can be loaded, so a failed load must not be
    // cached.
    EXPECT_TRUE(reporter.isPresent());
}

// No "wifi" member is set at all, which has to look the same as a library marked missing.
TEST_F(WiFi, DeviceWithoutTheLibraryIsAbsent) {
    EXPECT_FALSE(reporter.isPresent());
    EXPECT_LOG(device, "diag", 6, "error", kLibraryMissing);
}

TEST_F(WiFi, MissingEntryPointLeavesTheCountUnknown) {
    wifi(pv::Dictionary(
        {{"devices", pv::I64(1)}, {"unresolved", pv::Array({pv::String("WiFiManagerClientCopyDevices")})}}));
    EXPECT_EQ(reporter.wifiDeviceCount(), pv::I64(-1));
    // The library loads from the first path here, so only that path is named, followed by the
    // loader's reason for the symbol.
    EXPECT_LOG(device, "diag", 6, "error",
               "Could not resolve WiFiManagerClientCopyDevices in the Wi-Fi manager library: "
               "/usr/lib/zorva/libwifimanager.so: undefined symbol: WiFiManagerClientCopyDevices");
    // A single line shows that the reporter stops at the unresolved entry point and does not go on
    // to log a second failure.
    EXPECT_EQ(device.logs().lines().size(), 1u) << describeLogs(device.logs());
}

TEST_F(WiFi, AttributesInOrderWithTheBoardSerialLeftOutWhenMissing) {
    device.setAnswer("WifiAddress", pv::String("a4:83:e7:2c:51:9d"));
    device.setAnswer("WirelessBoardSnum", pv::String("D4M2410AHT7K"));
    pv::Value attributes = pv::Dictionary();
    reporter.populateAttributes(attributes);
    // Comparing the key list checks the order as well as the presence of the keys.
    EXPECT_EQ(attributes.keys(), (Keys{"wifiAddress", "serialNumber"}));
    EXPECT_EQ(attributes.get("wifiAddress").str(), "a4:83:e7:2c:51:9d");
    EXPECT_EQ(attributes.get("serialNumber").str(), "D4M2410AHT7K");

    device.setAnswer("WifiAddress", pv::Value());
    device.setAnswer("WirelessBoardSnum", pv::Value());
    // A fresh dictionary, so that the serial number from the first pass cannot hide its absence in
    // the second.
    pv::Value missing = pv::Dictionary();
    reporter.populateAttributes(missing);
    EXPECT_EQ(missing.keys(), (Keys{"wifiAddress"}));
    EXPECT_TRUE(missing.get("wifiAddress").isNull());
}

}  // namespace
