// The simulated thermal driver: the fan speed on selector 1, its faults, and
// the profile errors of its member.
#include <array>
#include <string>

#include "platform/sim/drivers/thermal_driver.hpp"
#include "sim_driver_fixture.hpp"

namespace {

class ThermalDriver : public driver_test::DriverProfileTest {
protected:
    // `count` is what the driver left in the in-out count: the room offered on the way in, the
    // number of scalars written on the way out.
    struct Answer {
        platform::Status status;
        std::uint64_t value;
        std::uint32_t count;
    };

    // Goes through the fixture's connection, so a test loads its profile before the first call.
    Answer call(std::uint32_t selector, std::span<const std::uint64_t> input = {}, std::uint32_t capacity = 1) {
        // One slot more than the driver may fill. The second is never offered as room for a value,
        // so a changed marker there means a write past the first.
        std::array<std::uint64_t, 2> out{0xDEAD, 0xDEAD};
        std::uint32_t count = capacity;
        const platform::Status s = device->registry().callScalarMethod(connection, selector, input, out.data(), &count);
        EXPECT_EQ(out[1], 0xDEADu) << "driver wrote past one scalar";
        return {s, out[0], count};
    }
};

TEST_F(ThermalDriver, AnswersTheFanSpeedOnSelectorOneAndHonoursFaults) {
    load(R"({"registry": [{"id": "t", "class": "ZorvaPMPThermal", "driver": {"kind": "thermal",
        "fanSpeed": 1800, "faults": [{"selector": 4, "status": "0xe00002d8"}]}}]})",
         "ZorvaPMPThermal");
    const Answer speed = call(1);
    EXPECT_EQ(speed.status, platform::kSuccess);
    EXPECT_EQ(speed.value, 1800u);
    EXPECT_EQ(speed.count, 1u);
    // Room for two still gets one.
    EXPECT_EQ(call(1, {}, 2).count, 1u);

    // Selector 1 takes no input, so a single scalar is already one too many.
    const std::uint64_t input[] = {1};
    struct Case {
        const char* label;
        Answer answer;
        std::uint32_t status;
    };
    // The calls run while this table is built, in the order written; the loop afterwards just
    // compares the stored answers.
    const Case cases[] = {
        {"inputs", call(1, input), 0xe00002c2},
        {"no room", call(1, {}, 0), 0xe00002c2},
        {"other selector", call(2), 0xe00002c7},
        {"fault", call(4), 0xe00002d8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(c.answer.status), c.status) << c.label;
        // A failed call has to set the count to 0 even where room for one was offered, so a caller
        // does not read a value that was never written.
        EXPECT_EQ(c.answer.count, 0u) << c.label;
    }
}

TEST_F(ThermalDriver, WithoutASpeedTheCallFails) {
    load(R"({"registry": [{"id": "t", "class": "ZorvaPMPThermal", "driver": {"kind": "thermal"}}]})",
         "ZorvaPMPThermal");
    // An absent speed is an error of its own and is not reported as a speed of 0.
    EXPECT_EQ(call(1).status, platform::kErrorUnsupported);
}

TEST(ThermalDriverProfile, BadMembersNameTheProblemAndWhere) {
    struct Case {
        const char* driver;
        const char* error;
    };
    // Each row breaks one rule. The path leads to the member itself when its name or value is
    // wrong, and to the enclosing object when a member is missing.
    const Case cases[] = {
        {R"({"kind": "thermal", "speed": 1})", R"(/registry/0/driver/speed: unknown member "speed")"},
        {R"({"kind": "thermal", "fanSpeed": -1})", "/registry/0/driver/fanSpeed: expected a non-negative integer"},
        {R"({"kind": "thermal", "fanSpeed": "1800"})",
         "/registry/0/driver/fanSpeed: expected an integer, found a string"},
        {R"({"kind": "thermal", "faults": [{"status": 1}]})",
         R"(/registry/0/driver/faults/0: missing member "selector")"},
        {R"({"kind": "thermal", "faults": [{"selector": 1}]})",
         R"(/registry/0/driver/faults/0: missing member "status")"},
        {R"({"kind": "thermal", "faults": [{"selector": 1, "status": 0}]})",
         "/registry/0/driver/faults/0/status: a fault's status must not be 0 (0 is success)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(driver_test::driverProfileError("t", "ZorvaPMPThermal", c.driver), std::string("p.json: ") + c.error)
            << c.driver;
    }
}

}  // namespace
