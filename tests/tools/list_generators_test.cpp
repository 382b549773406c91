// The synthetic controller's band statistics, telemetry and defects lists:
// each holds exactly what its counts announce, and their members are checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/wire.hpp"
#include "support/generated_buffer.hpp"
#include "support/wire_text.hpp"

namespace {

constexpr const char* kAt = "/registry/0/driver/tunnel/17";

bool generateList(std::string_view json, std::string& bytes, std::string& error) {
    return test_support::generateBuffer(json, kAt, bytes, error);
}

std::uint32_t word(const std::string& bytes, std::size_t at) {
    return platform::wire::loadLE32(wire_text::bytesOf(bytes), at);
}

TEST(ListGenerators, EachListHoldsExactlyWhatItsCountsAnnounce) {
    std::string bytes, error;
    ASSERT_TRUE(generateList(R"({"generate": "band-stats", "seed": 3})", bytes, error)) << error;
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_GT(word(bytes, 0), 0u);
    EXPECT_EQ(bytes.size(), 8u + 8u * word(bytes, 4) + 20u * word(bytes, 0));

    ASSERT_TRUE(generateList(R"({"generate": "defects"})", bytes, error)) << error;
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.size(), 12u + 32u * word(bytes, 8));

    for (const int buses : {0, 2, 3}) {
        ASSERT_TRUE(generateList(R"({"generate": "telemetry", "buses": )" + std::to_string(buses) + "}", bytes, error))
            << error;
        EXPECT_EQ(bytes.size(), 4128u * buses);
    }
}

TEST(ListGenerators, ListIndexesAndSeedsReadDifferentlyAndRepeat) {
    std::string a, b, again, error;
    ASSERT_TRUE(generateList(R"({"generate": "telemetry", "list": 0})", a, error)) << error;
    ASSERT_TRUE(generateList(R"({"generate": "telemetry", "list": 1})", b, error)) << error;
    ASSERT_TRUE(generateList(R"({"generate": "telemetry", "list": 0})", again, error)) << error;
    EXPECT_NE(a, b);
    EXPECT_EQ(a, again);
}

TEST(ListGenerators, BadMembersNameTheirPath) {
    const struct {
        const char* description;
        const char* error;
    } cases[] = {
        {R"({"generate": "telemetry", "buses": 65})", "/registry/0/driver/tunnel/17/buses"},
        {R"({"generate": "telemetry", "list": 256})", "/registry/0/driver/tunnel/17/list"},
        {R"({"generate": "telemetry", "buses": -1})", "/registry/0/driver/tunnel/17/buses"},
        {R"({"generate": "defects", "entries": 2})", "entries"},
        {R"({"generate": "band-stats", "seed": "x"})", "/registry/0/driver/tunnel/17/seed"},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        EXPECT_FALSE(generateList(c.description, bytes, error)) << c.description;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.description << ": " << error;
    }
}

}  // namespace
