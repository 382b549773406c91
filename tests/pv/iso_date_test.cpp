/*
 * Checks the conversion between seconds since 1970 and ISO 8601 text in both directions.
 * Formatting gives UTC text ending in Z, or a plain number outside the years 0001 to 9999. Parsing
 * accepts offsets and lower-case letters, reports success by its return value and writes the
 * seconds through a reference, which must stay untouched on failure.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "pv/json.hpp"

namespace {

// Times before 1970 round down to a whole second and carry a positive fraction: -0.25 is second -1
// plus 0.75, hence 23:59:59.75 on the day before.
TEST(IsoDate, Format) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1797792202, "2026-12-20T18:43:22Z"},
        {1797792202.5, "2026-12-20T18:43:22.5Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {-0.25, "1969-12-31T23:59:59.75Z"},
        {-86400.5, "1969-12-30T23:59:59.5Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {4107542400, "2100-03-01T00:00:00Z"},  // 2100 is not a leap year
        {-62135596800.0, "0001-01-01T00:00:00Z"},
        {253402300799.0, "9999-12-31T23:59:59Z"},
        {0.1, "1970-01-01T00:00:00.1Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(pv::formatIsoDate(c.seconds), c.text) << c.seconds;
    // Outside the four-digit years there is no ISO text to give.
    EXPECT_EQ(pv::formatIsoDate(253402300800.0), "253402300800");
    EXPECT_EQ(pv::formatIsoDate(-1e20), "-1e+20");
}

// Offsets are subtracted to reach UTC: 19:43:22+01:00 and 13:13:22-0530 both mean 18:43:22Z. The
// last case lands half an hour before year 1, so parsing reaches instants that formatting has no
// ISO text for.
TEST(IsoDate, Parse) {
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        // Either letter may be lower case, alone or together.
        {"2026-12-20T18:43:22z", 1797792202},
        {"2026-12-20t18:43:22Z", 1797792202},
        {"2026-12-20t18:43:22z", 1797792202},
        {"2026-12-20t19:43:22+01:00", 1797792202},
        {"2026-12-20T19:43:22+01:00", 1797792202},
        {"2026-12-20T13:13:22-0530", 1797792202},
        {"2026-12-20T18:43:22.500Z", 1797792202.5},
        {"1969-12-31T23:59:59.75Z", -0.25},
        {"1970-01-01T00:00:00.000Z", 0},
        {"2000-02-29T23:59:59Z", 951868799},
        {"0001-01-01T00:30:00+01:00", -62135598600.0},
    };
    for (const auto& c : cases) {
        // A start value that no case expects, so a parser that returns true without writing is
        // caught.
        double s = -12345;
        EXPECT_TRUE(pv::parseIsoDate(c.text, s)) << c.text;
        EXPECT_EQ(s, c.seconds) << c.text;
    }
}

TEST(IsoDate, ParseRejects) {
    const char* bad[] = {
        "",
        "2026-12-20",
        "2026-12-20T18:43:22",
        "2026-12-20 18:43:22Z",
        "2026-02-29T00:00:00Z",
        "2100-02-29T00:00:00Z",
        "2026-04-31T00:00:00Z",
        "2026-00-10T00:00:00Z",
        "2026-12-20T24:00:00Z",
        "2026-12-20T18:60:00Z",
        "2026-12-20T18:43:60Z",
        "0000-01-01T00:00:00Z",
        "2026-1-01T00:00:00Z",
        "2026-12-20T18:43:22.Z",
        "2026-12-20T18:43:22ZZ",
        "2026-12-20T18:43:22+1:00",
        "2026-12-20T18:43:22+01:60",
        "2026-12-20T18:43:22+01",
        "+2026-12-20T18:43:22Z",
        "2026-12-20T18:43:22.5x",
        "NaN",
        "2026-12-20x18:43:22Z",
        "2026-12-20T18:43:22y",
    };
    for (const char* text : bad) {
        // Must still be 42 afterwards: a rejected text may not leave a half-computed result
        // behind.
        double s = 42;
        EXPECT_FALSE(pv::parseIsoDate(text, s)) << text;
        EXPECT_EQ(s, 42) << text;
    }
}

TEST(IsoDate, LongFractionsReadExactly) {
    // The exact decimal is rebuilt and rounded once, also before 1970.
    double s = 0;
    // Adding the fraction to -1 in doubles would lose it, as 0.99999999999999999999999999 rounds
    // to 1 and the sum becomes 0.
    ASSERT_TRUE(pv::parseIsoDate("1969-12-31T23:59:59.99999999999999999999999999Z", s));
    EXPECT_EQ(s, -1e-26);
    ASSERT_TRUE(pv::parseIsoDate("2026-12-20T18:43:22.1234567890123456789Z", s));
    EXPECT_EQ(s, 1797792202.1234567890123456789);
    // 5e-324 rounds to the smallest positive double, so its text needs a very long fraction, and
    // dropping digits could turn it into zero.
    const std::string tiny = pv::formatIsoDate(5e-324);
    ASSERT_TRUE(pv::parseIsoDate(tiny, s)) << tiny;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(s), std::bit_cast<std::uint64_t>(5e-324));
}

}  // namespace
