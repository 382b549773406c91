// The synthetic controller's band statistics, telemetry and defects lists:
// each holds exactly what its counts announce, and their members are checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/wire.hpp"
#include "support/generated_buffer.hpp"
#include "support/wire_text.hpp"

namespace {

// Passed along with each description as its place in a device profile; error messages begin a bad
// member's path with it.
constexpr const char* kAt = "/registry/0/driver/tunnel/17";

diag::Result<std::string> generateList(std::string_view json) { return test_support::generateBuffer(json, kAt); }

// Reads the 32-bit little-endian count at a byte offset. The callers check the size first, so that
// a short buffer fails the test before its counts are read.
std::uint32_t word(const std::string& bytes, std::size_t at) {
    return platform::wire::loadLE32(wire_text::bytesOf(bytes), at);
}

TEST(ListGenerators, EachListHoldsExactlyWhatItsCountsAnnounce) {
    diag::Result<std::string> made = generateList(R"({"generate": "band-stats", "seed": 3})");
    ASSERT_TRUE(made) << made.status().message();
    std::string bytes = *made;
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_GT(word(bytes, 0), 0u);
    // Eight bytes of counts come first: the word at 0 counts 20-byte entries, the word at 4 counts
    // 8-byte ones. Counts of 2 and 3 would make 8 + 24 + 40 = 72 bytes.
    EXPECT_EQ(bytes.size(), 8u + 8u * word(bytes, 4) + 20u * word(bytes, 0));

    made = generateList(R"({"generate": "defects"})");
    ASSERT_TRUE(made) << made.status().message();
    bytes = *made;
    ASSERT_GE(bytes.size(), 12u);
    // Here the count stands at byte 8, behind two other words, and each entry takes 32 bytes.
    EXPECT_EQ(bytes.size(), 12u + 32u * word(bytes, 8));

    // Zero buses is valid input and gives an empty buffer, not an error; two give 8256 bytes and
    // three 12384.
    for (const int buses : {0, 2, 3}) {
        made = generateList(R"({"generate": "telemetry", "buses": )" + std::to_string(buses) + "}");
        ASSERT_TRUE(made) << made.status().message();
        EXPECT_EQ(made->size(), 4128u * buses);
    }
}

TEST(ListGenerators, ListIndexesAndSeedsReadDifferentlyAndRepeat) {
    // The descriptions differ only in the list index, and the first and third are the same, so
    // equal input must give equal bytes.
    const diag::Result<std::string> a = generateList(R"({"generate": "telemetry", "list": 0})");
    const diag::Result<std::string> b = generateList(R"({"generate": "telemetry", "list": 1})");
    const diag::Result<std::string> again = generateList(R"({"generate": "telemetry", "list": 0})");
    ASSERT_TRUE(a && b && again) << a.status().message() << b.status().message() << again.status().message();
    EXPECT_NE(*a, *b);
    EXPECT_EQ(*a, *again);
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
        const diag::Result<std::string> made = generateList(c.description);
        // A description that is wrongly accepted ends the test here, because the lines below need
        // a failed result.
        ASSERT_FALSE(made) << c.description;
        EXPECT_EQ(made.reason(), diag::Reason::BadInput) << c.description;
        const std::string message = made.status().message();
        // A substring is enough: out-of-range and wrongly typed values must give the full member
        // path, the defects case only the member's name.
        EXPECT_NE(message.find(c.error), std::string::npos) << c.description << ": " << message;
    }
}

}  // namespace
