// The simulated firmware image service: one scalar per image code and
// selector, faults by selector and code, and the profile errors of its member.
#include <array>
#include <string>

#include "platform/sim/drivers/ean_driver.hpp"
#include "sim_driver_fixture.hpp"

namespace {

// Asks the simulated firmware image service for sizes and update counts and checks status, value
// and output count together. A test loads a profile, which also opens the connection, then sends a
// selector and an image code as scalars, and the fixture closes the connection afterwards. Codes
// are packed with the first character in the highest byte, so "dBIC" becomes 0x64424943. Profiles
// with a bad driver member are checked by their load error and never reach a connection.
constexpr std::uint64_t code(const char (&c)[5]) {
    return std::uint64_t{static_cast<unsigned char>(c[0])} << 24 |
           std::uint64_t{static_cast<unsigned char>(c[1])} << 16 |
           std::uint64_t{static_cast<unsigned char>(c[2])} << 8 | std::uint64_t{static_cast<unsigned char>(c[3])};
}

class EanDriver : public driver_test::DriverProfileTest {
protected:
    struct Answer {
        platform::Status status;
        std::uint64_t value;
        std::uint32_t count;
    };

    // The capacity goes in through count and the driver replaces it with the number of scalars it
    // wrote, so the returned count is the driver's own.
    Answer call(std::uint32_t selector, std::span<const std::uint64_t> input, std::uint32_t capacity = 1) {
        // The driver is told of at most one slot. The second holds a pattern that must survive,
        // which exposes a write past the capacity.
        std::array<std::uint64_t, 2> out{0xDEAD, 0xDEAD};
        std::uint32_t count = capacity;
        const platform::Status s =
            device->registry().callMethod(connection, selector, input, {}, out.data(), &count, nullptr, nullptr);
        EXPECT_EQ(out[1], 0xDEADu) << "driver wrote past one scalar";
        return {s, out[0], count};
    }
};

TEST_F(EanDriver, AnswersSizesAndCountsByCodeAndHonoursFaults) {
    // The typed form is used for the second size because 18446744073709551615 does not fit a
    // signed 64-bit integer. The fault is placed on a code that also has a count, to show that the
    // fault wins over the 9.
    load(R"({"registry": [{"id": "ean", "class": "ZorvaNVMeEAN", "driver": {"kind": "ean",
        "imageSizes": {"dBIC": 4096, "dLTH": {"$u64": 18446744073709551615}},
        "updateCounts": {"ifw1": 3, "LPEM": 9},
        "faults": [{"selector": 7, "code": "LPEM", "status": "0xe00002c2"}]}}]})",
         "ZorvaNVMeEAN");
    struct Case {
        std::uint32_t selector;
        std::uint64_t code;
        std::uint32_t status;
        std::uint64_t value;
    };
    // Selector 3 reads the sizes and selector 7 the counts, so a code known to one can be unknown
    // to the other. The code with bit 32 set must be refused: cut to 32 bits it would match "ifw1"
    // and answer 3. An unknown selector has a status of its own, whatever the code.
    const Case cases[] = {
        {3, code("dBIC"), 0, 4096},       {3, code("dLTH"), 0, UINT64_MAX},
        {7, code("ifw1"), 0, 3},          {7, code("LPEM"), 0xe00002c2, 0},
        {3, code("LPEM"), 0xe00002f0, 0},  // the fault is for selector 7 only; no size for LPEM
        {7, code("dBIC"), 0xe00002f0, 0}, {7, code("ifw1") | 1ull << 32, 0xe00002f0, 0},
        {5, code("dBIC"), 0xe00002c7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selector " << c.selector << " code " << c.code);
        const std::uint64_t input[] = {c.code};
        const Answer a = call(c.selector, input);
        EXPECT_EQ(static_cast<std::uint32_t>(a.status), c.status);
        // A failed call must set the count to 0 even though it came in as 1, so that a caller does
        // not take the untouched slot for an answer.
        EXPECT_EQ(a.count, c.status == 0 ? 1u : 0u);
        if (c.status == 0) {
            EXPECT_EQ(a.value, c.value);
        }
    }
    // A missing input scalar and, below, no room for the result are both bad arguments, even
    // though "dBIC" has a size.
    EXPECT_EQ(call(3, {}).status, platform::kErrorBadArgument);
    const std::uint64_t input[] = {code("dBIC")};
    EXPECT_EQ(call(3, input, 0).status, platform::kErrorBadArgument);
}

TEST(EanDriverProfile, BadMembersNameTheProblemAndWhere) {
    struct Case {
        const char* driver;
        const char* error;
    };
    // The error path is a JSON Pointer, where "/" is written "~1" and "~" is written "~0". The key
    // "a/~" therefore appears as "a~1~0" in the path but unchanged in the message.
    const Case cases[] = {
        {R"({"kind": "ean", "imageSize": {}})", R"(/registry/0/driver/imageSize: unknown member "imageSize")"},
        {R"({"kind": "ean", "imageSizes": {"BIC": 1}})",
         R"(/registry/0/driver/imageSizes/BIC: "BIC" is not a four-character code (as "dBIC"))"},
        {R"({"kind": "ean", "imageSizes": {"a/~": 1}})",
         R"(/registry/0/driver/imageSizes/a~1~0: "a/~" is not a four-character code (as "dBIC"))"},
        {R"({"kind": "ean", "updateCounts": {"ifw1": -2}})",
         "/registry/0/driver/updateCounts/ifw1: expected a non-negative integer"},
        {R"({"kind": "ean", "updateCounts": {"ifw1": 1.5}})",
         "/registry/0/driver/updateCounts/ifw1: expected an integer, found a number"},
        {R"({"kind": "ean", "faults": [{"code": "dBIC"}]})", R"(/registry/0/driver/faults/0: missing member "status")"},
        {R"({"kind": "ean", "faults": [{"code": 5, "status": 1}]})",
         "/registry/0/driver/faults/0/code: expected a string, found an integer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(driver_test::driverProfileError("ean", "ZorvaNVMeEAN", c.driver), std::string("p.json: ") + c.error)
            << c.driver;
    }
}

}  // namespace
