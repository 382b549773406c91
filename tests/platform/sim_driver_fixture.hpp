// A device loaded from a profile with one driver entry, a connection to it,
// and raw struct and method calls on that connection. TearDown closes the
// connection and fails the test when a registry handle is still live.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wire.hpp"
#include "support/sim_fixture.hpp"

namespace driver_test {

struct StructAnswer {
    platform::Status status = 0;
    std::string bytes;  // what the driver reported as written
};

// A 24-byte tunnel request, its length and address filled with a pattern.
inline std::string tunnelRequest(std::uint32_t command, std::uint32_t flags, std::uint32_t index = 0) {
    const platform::wire::WireTunnelRequest wire =
        platform::wire::encodeTunnelRequest({command, flags, index, 0x11111111u, 0x3333333322222222u});
    return std::string(wire.begin(), wire.end());
}

// A profile whose only registry entry has that id and class and the driver
// member `driver` (JSON text).
inline std::string driverProfile(std::string_view id, std::string_view className, std::string_view driver) {
    return R"({"registry": [{"id": ")" + std::string(id) + R"(", "class": ")" + std::string(className) +
           R"(", "driver": )" + std::string(driver) + "}]}";
}

// The error loading that profile as "p.json" gives ("" when it loads).
inline std::string driverProfileError(std::string_view id, std::string_view className, std::string_view driver) {
    return loadError(sim::loadProfileText(driverProfile(id, className, driver), "p.json", nullptr));
}

class DriverProfileTest : public ::testing::Test {
protected:
    // Loads the profile and opens the entry of that class.
    void load(std::string_view json, const std::string& className) {
        device = loadProfileOrFail(json);
        ASSERT_NE(device, nullptr);
        auto& registry = device->registry();
        service = registry.getMatchingService(registry.serviceMatching(className));
        ASSERT_NE(service, 0u);
        ASSERT_EQ(registry.open(service, 0, connection), 0);
    }

    void TearDown() override {
        if (!device) return;
        if (connection != 0) device->registry().close(connection);
        if (service != 0) device->registry().release(service);
        expectNoLeftoverHandles(*device);
    }

    StructAnswer callStruct(std::uint32_t selector, const std::string& input, std::size_t capacity) {
        std::vector<std::uint8_t> output(capacity + 8, 0xEE);  // guard bytes past the capacity
        std::size_t size = capacity;
        StructAnswer a;
        a.status = device->registry().callStructMethod(
            connection, selector, std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
            output.data(), &size);
        for (std::size_t i = capacity; i < output.size(); ++i) {
            EXPECT_EQ(output[i], 0xEE) << "driver wrote past the caller's capacity at byte " << i;
        }
        a.bytes.assign(reinterpret_cast<const char*>(output.data()), std::min(size, capacity));
        EXPECT_LE(size, capacity);
        return a;
    }

    std::unique_ptr<sim::Device> device;
    platform::Handle service = 0;
    platform::Handle connection = 0;
};

}  // namespace driver_test
