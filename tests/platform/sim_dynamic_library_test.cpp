// The simulated dynamic library loader and its Wi-Fi manager: loading, entry
// points, clients, device lists, and the profile errors of the "wifi" member.
#include <array>
#include <string>
#include <string_view>

#include "platform/sim/sim_dynamic_library.hpp"
#include "support/sim_fixture.hpp"

namespace {

// Checks the simulated library loader from the "wifi" member through to the Wi-Fi calls: the
// loader tries a list of paths, the library hands out entry points by name, and those make clients
// and list devices. The library works from the member as it was at load time, so a changed member
// takes effect with the next load. Failures show up as null or empty results with the reason in
// lastError. The two paths differ so that the error text reveals which one was used.
constexpr std::array<std::string_view, 2> kPaths = {"/a/libwifimanager.so", "/b/libwifimanager.so"};

TEST(SimDynamicLibrary, WiFiManagerAnswersFromTheMemberAsItWasWhenLoaded) {
    auto device = loadProfileOrFail(R"({"wifi": {"devices": 3}})");
    ASSERT_NE(device, nullptr);
    sim::SimDynamicLibraryLoader& loader = device->dynamicLibraryLoader();
    auto library = loader.load(kPaths);
    ASSERT_NE(library, nullptr);
    // Changed after the load on purpose: the library must go on reporting 3 devices, not 9.
    device->setMember("wifi", pv::Dictionary({{"devices", pv::I64(9)}}));

    const std::any create = library->symbol(platform::kWiFiManagerClientCreateName);
    const std::any copy = library->symbol(platform::kWiFiManagerClientCopyDevicesName);
    // The pointer form of any_cast gives null when the stored function type differs, so the
    // assertions below check the signature too. The result points into the std::any, which must
    // stay alive while it is used.
    const auto* createFn = std::any_cast<platform::WiFiManagerClientCreateFn>(&create);
    const auto* copyFn = std::any_cast<platform::WiFiManagerClientCopyDevicesFn>(&copy);
    ASSERT_NE(createFn, nullptr);
    ASSERT_NE(copyFn, nullptr);
    {
        // The client lives as long as this reference, so leaving the block brings the live count
        // from 1 back to 0.
        const platform::WiFiManagerClientRef client = (*createFn)(nullptr, 0);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(loader.liveWiFiClients(), 1);
        const pv::Value devices = (*copyFn)(client);
        ASSERT_EQ(devices.count(), 3u);
        // Interfaces are numbered from zero, so the third of three devices is "wlan2".
        EXPECT_EQ(devices.at(2), pv::Dictionary({{"InterfaceName", pv::String("wlan2")}}));
        EXPECT_TRUE((*copyFn)(nullptr).isNone());
    }
    EXPECT_EQ(loader.liveWiFiClients(), 0);

    EXPECT_FALSE(library->symbol("WiFiManagerClientSetPower").has_value());
    EXPECT_EQ(loader.lastError(), "/a/libwifimanager.so: undefined symbol: WiFiManagerClientSetPower");
    // Neither the symbol lookups nor the changed member may count as another load.
    EXPECT_EQ(loader.loads(), 1u);
}

TEST(SimDynamicLibrary, MissingLibrariesAndEntryPoints) {
    sim::Device device;
    sim::SimDynamicLibraryLoader& loader = device.dynamicLibraryLoader();
    // When no path can be loaded, the error is about the last one tried, here the second in the
    // list.
    const std::string missing = "/b/libwifimanager.so: cannot open shared object file: No such file or directory";
    EXPECT_EQ(loader.load(kPaths), nullptr) << "no wifi member: no library";
    EXPECT_EQ(loader.lastError(), missing);
    device.setMember("wifi", pv::Dictionary({{"library", pv::String("missing")}}));
    EXPECT_EQ(loader.load(kPaths), nullptr);
    EXPECT_EQ(loader.load({}), nullptr);

    device.setMember("wifi", pv::Dictionary({{"unresolved", pv::Array({pv::String("WiFiManagerClientCreate")})},
                                             {"clientFails", pv::Bool(true)}}));
    // A new load is needed to pick up the new member. It succeeds with the first path, which is
    // why the symbol error below names that one.
    auto library = loader.load(kPaths);
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->symbol(platform::kWiFiManagerClientCreateName).has_value());
    EXPECT_EQ(loader.lastError(), "/a/libwifimanager.so: undefined symbol: WiFiManagerClientCreate");
    // A library that lacks one entry point still has the other, and its
    // clients cannot be made.
    const std::any copy = library->symbol(platform::kWiFiManagerClientCopyDevicesName);
    EXPECT_NE(std::any_cast<platform::WiFiManagerClientCopyDevicesFn>(&copy), nullptr);

    device.setMember("wifi", pv::Dictionary({{"clientFails", pv::Bool(true)}}));
    // The test keeps no pointer to the library, so the entry point has to remain callable from the
    // std::any alone. The member makes client creation fail, which gives a null client rather than
    // a missing symbol.
    const std::any create = loader.load(kPaths)->symbol(platform::kWiFiManagerClientCreateName);
    EXPECT_EQ((*std::any_cast<platform::WiFiManagerClientCreateFn>(&create))(nullptr, 0), nullptr);
}

TEST(SimDynamicLibraryProfile, BadMembersNameTheProblemAndWhere) {
    struct Case {
        const char* wifi;
        const char* error;
    };
    // The counts -1 and 1025 lie just outside the accepted range of 0 to 1024. Null is allowed for
    // "devices" but not for "clientFails", and errors in a list include the index of the element.
    const Case cases[] = {
        {R"({"devices": -1})", "/wifi/devices: expected a device count from 0 to 1024, or null for no device list"},
        {R"({"devices": 1025})", "/wifi/devices: expected a device count from 0 to 1024, or null for no device list"},
        {R"({"devices": "1"})", "/wifi/devices: expected an integer, found a string"},
        {R"({"clientFails": null})", "/wifi/clientFails: expected a boolean, found null"},
        {R"({"library": "absent"})", R"(/wifi/library: expected "present" or "missing")"},
        {R"({"unresolved": ["WiFiManagerClientOpen"]})",
         R"(/wifi/unresolved/0: expected "WiFiManagerClientCreate" or "WiFiManagerClientCopyDevices")"},
        {R"({"count": 1})", R"(/wifi/count: unknown member "count")"},
    };
    for (const Case& c : cases) {
        const sim::ProfileResult result =
            sim::loadProfileText(std::string(R"({"wifi": )") + c.wifi + "}", "p.json", nullptr);
        EXPECT_EQ(loadError(result), std::string("p.json: ") + c.error) << c.wifi;
    }
}

}  // namespace
