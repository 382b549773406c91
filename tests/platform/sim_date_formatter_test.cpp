// The simulated date formatter's one layout in a range of zones, and the zone
// descriptions it reads: real files, their POSIX footers, and damaged bytes.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "platform/sim/sim_date_formatter.hpp"
#include "platform/sim/zone_rules.hpp"
#include "pv/civil_date.hpp"
#include "pv/json.hpp"
#include "support/sim_fixture.hpp"

namespace {

double iso(const char* text) {
    double seconds = 0;
    EXPECT_TRUE(pv::parseIsoDate(text, seconds)) << text;
    return seconds;
}

TEST(DateFormatterType0, FormatsInTheZonesLocalTimeWithItsOffset) {
    struct Case {
        const char* zone;
        const char* utc;
        const char* text;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2026-12-20T12:00:00Z", "2026-12-20 13:00:00 +0100"},
        {"Europe/Berlin", "2026-07-01T12:00:00Z", "2026-07-01 14:00:00 +0200"},
        // Either side of the spring change, and far past the file's last
        // listed transition (the footer's rule decides there).
        {"Europe/Berlin", "2026-03-29T00:59:59Z", "2026-03-29 01:59:59 +0100"},
        {"Europe/Berlin", "2026-03-29T01:00:00Z", "2026-03-29 03:00:00 +0200"},
        {"Europe/Berlin", "2100-07-01T12:00:00Z", "2100-07-01 14:00:00 +0200"},
        {"Europe/Berlin", "2100-12-01T12:00:00Z", "2100-12-01 13:00:00 +0100"},
        {"America/New_York", "2026-07-04T16:30:00Z", "2026-07-04 12:30:00 -0400"},
        {"Australia/Sydney", "2026-01-15T00:00:00Z", "2026-01-15 11:00:00 +1100"},
        {"Australia/Sydney", "2026-07-15T00:00:00Z", "2026-07-15 10:00:00 +1000"},
        {"Asia/Kolkata", "2026-12-20T12:00:00Z", "2026-12-20 17:30:00 +0530"},
        {"America/St_Johns", "2026-12-20T12:00:00Z", "2026-12-20 08:30:00 -0330"},
        {"UTC", "2026-02-28T23:59:59Z", "2026-02-28 23:59:59 +0000"},
        // A zone the machine does not know, or a name that tries to leave the
        // zone directory, is UTC.
        {"Mars/Olympus_Mons", "2026-12-20T12:00:00Z", "2026-12-20 12:00:00 +0000"},
        {"../../etc/passwd", "2026-12-20T12:00:00Z", "2026-12-20 12:00:00 +0000"},
        {"", "2026-12-20T12:00:00Z", "2026-12-20 12:00:00 +0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::formatDateType0(iso(c.utc), c.zone), c.text) << c.zone << " " << c.utc;
    }
}

TEST(DateFormatterType0, EdgesOfTheTimeLine) {
    // Fractions go toward the past, before 1970 as after it.
    EXPECT_EQ(sim::formatDateType0(-0.5, "UTC"), "1969-12-31 23:59:59 +0000");
    EXPECT_EQ(sim::formatDateType0(1.999, "UTC"), "1970-01-01 00:00:01 +0000");
    EXPECT_EQ(sim::formatDateType0(platform::kDistantPast, "UTC"), "0001-01-01 00:00:00 +0000");
    // Berlin's local mean time before 1893 is not whole minutes.
    EXPECT_EQ(sim::formatDateType0(platform::kDistantPast, "Europe/Berlin"), "0001-01-01 00:53:28 +005328");
    EXPECT_EQ(sim::formatDateType0(253402300799.0, "UTC"), "9999-12-31 23:59:59 +0000");
    for (double odd : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e20}) {
        EXPECT_EQ(sim::formatDateType0(odd, "Europe/Berlin"), "") << odd;
    }
}

class SimDateFormatter : public SimTest {};

TEST_F(SimDateFormatter, HasLayoutZeroInTheClocksZone) {
    auto& formatters = platform::sharedDateFormatter();
    EXPECT_EQ(formatters.formatterWithType(1), nullptr);
    EXPECT_EQ(formatters.formatterWithType(-1), nullptr);
    device.setTimeZone("Asia/Kolkata");
    const auto formatter = formatters.formatterWithType(0);
    ASSERT_NE(formatter, nullptr);
    EXPECT_EQ(formatter->stringFromDate(0), "1970-01-01 05:30:00 +0530");
    device.setTimeZone("UTC");
    EXPECT_EQ(formatters.formatterWithType(0)->stringFromDate(0), "1970-01-01 00:00:00 +0000");
}

// A TZif file of version 2: the same counts in both blocks, then the footer.
std::vector<std::uint8_t> tzif(const std::vector<std::int64_t>& transitions, const std::vector<std::uint8_t>& types,
                               const std::vector<std::int32_t>& offsets, const std::string& footer) {
    std::vector<std::uint8_t> out;
    auto be = [&](std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto block = [&](int timeSize) {
        out.insert(out.end(), {'T', 'Z', 'i', 'f', '2'});
        out.insert(out.end(), 15, 0);
        for (std::uint64_t count :
             {std::uint64_t{0}, std::uint64_t{0}, std::uint64_t{0}, std::uint64_t{transitions.size()},
              std::uint64_t{offsets.size()}, std::uint64_t{4}}) {
            be(count, 4);
        }
        for (std::int64_t t : transitions) be(static_cast<std::uint64_t>(t), timeSize);
        out.insert(out.end(), types.begin(), types.end());
        for (std::int32_t offset : offsets) {
            be(static_cast<std::uint32_t>(offset), 4);
            out.push_back(0);
            out.push_back(0);
        }
        out.insert(out.end(), {'A', 'B', 'C', 0});
    };
    block(4);
    block(8);
    out.push_back('\n');
    out.insert(out.end(), footer.begin(), footer.end());
    out.push_back('\n');
    return out;
}

TEST(ZoneRules, TransitionsThenTheFooter) {
    const auto rules = sim::ZoneRules::parse(tzif({1000, 2000}, {1, 0}, {3600, 7200}, "<+0330>-3:30"));
    ASSERT_TRUE(rules.has_value());
    EXPECT_EQ(rules->utcOffset(0), 3600);     // before the first transition: type 0
    EXPECT_EQ(rules->utcOffset(1000), 7200);  // from the first on: its type
    EXPECT_EQ(rules->utcOffset(1999), 7200);
    EXPECT_EQ(rules->utcOffset(2000), 12600);  // from the last on: the footer
    // No transitions at all: the footer, or else type 0.
    EXPECT_EQ(sim::ZoneRules::parse(tzif({}, {}, {-18000}, "EST5EDT"))->utcOffset(1783000000), -14400);
    EXPECT_EQ(sim::ZoneRules::parse(tzif({}, {}, {-18000}, ""))->utcOffset(1783000000), -18000);
    // A footer that is not a rule is ignored.
    EXPECT_EQ(sim::ZoneRules::parse(tzif({}, {}, {600}, "nonsense"))->utcOffset(0), 600);
}

TEST(ZoneRules, DamagedDescriptionsAreRefused) {
    EXPECT_FALSE(sim::ZoneRules::parse({}).has_value());
    EXPECT_FALSE(sim::ZoneRules::parse(tzif({2000, 1000}, {0, 0}, {0}, "")).has_value());  // not ascending
    EXPECT_FALSE(sim::ZoneRules::parse(tzif({1000}, {1}, {0}, "")).has_value());           // no type 1
    EXPECT_FALSE(sim::ZoneRules::parse(tzif({}, {}, {}, "UTC0")).has_value());             // no types
    EXPECT_FALSE(sim::ZoneRules::parse(tzif({}, {}, {200000}, "")).has_value());           // offset past a day
    std::vector<std::uint8_t> huge = tzif({}, {}, {0}, "");
    huge[32] = 0xff;  // a transition count no file can hold
    EXPECT_FALSE(sim::ZoneRules::parse(huge).has_value());
}

TEST(ZoneRules, EveryTruncationOfARealFileIsReadSafely) {
    std::ifstream file("/usr/share/zoneinfo/Europe/Berlin", std::ios::binary);
    ASSERT_TRUE(file) << "the machine has no zone descriptions (tzdata)";
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto whole = sim::ZoneRules::parse(bytes);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->utcOffset(1797768000), 3600);
    std::size_t accepted = 0;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const auto part = sim::ZoneRules::parse(std::span(bytes.data(), n));
        if (part) {
            ++accepted;
            EXPECT_GE(part->utcOffset(1797768000), -26 * 3600);
        }
    }
    // Only cuts inside the footer still leave a whole description.
    EXPECT_LT(accepted, 64u);
}

TEST(PosixZoneRule, ReadsTheRuleForms) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t standard;
        bool daylight;
    };
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", true, 3600, true},
        {"EST5EDT", true, -18000, true},
        {"<-03>3", true, -10800, false},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", true, 37800, true},
        {"XXX-2YYY,J60/-1,300/26", true, 7200, true},
        {"UTC0", true, 0, false},
        {"", false, 0, false},
        {"1CET", false, 0, false},
        {"CE-1", false, 0, false},
        {"CET-1CEST,M13.1.0,M10.5.0", false, 0, false},
        {"CET-1CEST,M3.5.0", false, 0, false},
        {"CET-1CEST,M3.5.0,M10.5.0,", false, 0, false},
        {"CET-168", false, 0, false},
    };
    for (const Case& c : cases) {
        const auto rule = sim::PosixZoneRule::parse(c.text);
        ASSERT_EQ(rule.has_value(), c.ok) << c.text;
        if (!rule) continue;
        EXPECT_EQ(rule->standardOffset, c.standard) << c.text;
        EXPECT_EQ(rule->hasDaylightTime, c.daylight) << c.text;
    }
}

TEST(PosixZoneRule, ChangesHappenAtTheirLocalTimes) {
    const auto berlin = sim::PosixZoneRule::parse("CET-1CEST,M3.5.0,M10.5.0/3");
    ASSERT_TRUE(berlin.has_value());
    // 2030: last Sunday of March is the 31st, of October the 27th.
    EXPECT_EQ(berlin->utcOffset(static_cast<std::int64_t>(iso("2030-03-31T00:59:59Z"))), 3600);
    EXPECT_EQ(berlin->utcOffset(static_cast<std::int64_t>(iso("2030-03-31T01:00:00Z"))), 7200);
    EXPECT_EQ(berlin->utcOffset(static_cast<std::int64_t>(iso("2030-10-27T00:59:59Z"))), 7200);
    EXPECT_EQ(berlin->utcOffset(static_cast<std::int64_t>(iso("2030-10-27T01:00:00Z"))), 3600);
    // The southern hemisphere: summer time spans the new year.
    const auto sydney = sim::PosixZoneRule::parse("AEST-10AEDT,M10.1.0,M4.1.0/3");
    ASSERT_TRUE(sydney.has_value());
    EXPECT_EQ(sydney->utcOffset(static_cast<std::int64_t>(iso("2030-01-01T00:00:00Z"))), 39600);
    EXPECT_EQ(sydney->utcOffset(static_cast<std::int64_t>(iso("2030-06-01T00:00:00Z"))), 36000);
    // Julian days skip February 29: J60 is March 1 in a leap year too.
    const auto julian = sim::PosixZoneRule::parse("AAA0BBB,J60,J300");
    ASSERT_TRUE(julian.has_value());
    EXPECT_EQ(julian->utcOffset(static_cast<std::int64_t>(iso("2028-02-29T12:00:00Z"))), 0);
    EXPECT_EQ(julian->utcOffset(static_cast<std::int64_t>(iso("2028-03-01T12:00:00Z"))), 3600);
}

TEST(CivilDays, RoundTripAcrossEras) {
    for (std::int64_t days : {std::int64_t{-719468} - 146097, std::int64_t{-719162}, std::int64_t{-1}, std::int64_t{0},
                              std::int64_t{59}, std::int64_t{20442}, std::int64_t{2932896}}) {
        const pv::CivilDate date = pv::civilFromDays(days);
        EXPECT_EQ(pv::daysFromCivil(date.year, date.month, date.day), days);
    }
    EXPECT_EQ(pv::daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(pv::daysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(pv::daysFromCivil(1, 1, 1), -719162);
}

}  // namespace
