// The simulated date formatter's one layout in a range of zones, and the zone
// helper beneath it: every zone of the machine's database around its recent
// transitions, footer rules (across New Year too), and damaged descriptions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "platform/sim/sim_date_formatter.hpp"
#include "platform/sim/private_directory.hpp"
#include "platform/time_zones.hpp"
#include "pv/civil_date.hpp"
#include "pv/json.hpp"
#include "support/sim_fixture.hpp"

namespace {

namespace fs = std::filesystem;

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

// ---- the zone database ----

// A big-endian integer of `n` bytes at `at`, when the bytes are there.
bool readBE(const std::string& bytes, std::uint64_t at, int n, std::uint64_t& out) {
    if (at > bytes.size() || bytes.size() - at < static_cast<std::uint64_t>(n)) return false;
    out = 0;
    for (int i = 0; i < n; ++i) out = (out << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at) + i]);
    return true;
}

// The transitions of a compiled zone description as the file lists them (its
// 64-bit block), with the offset before and after each: the reference the
// zone helper is held to. Nothing for a file that is not such a description.
struct ListedTransition {
    std::int64_t at;
    std::int32_t before, after;
};

std::optional<std::vector<ListedTransition>> listedTransitions(const std::string& bytes) {
    const auto counts = [&](std::uint64_t at, std::uint64_t(&c)[6]) {
        for (int i = 0; i < 6; ++i) {
            if (!readBE(bytes, at + 20 + 4 * static_cast<std::uint64_t>(i), 4, c[i])) return false;
        }
        return true;
    };
    if (bytes.size() < 44 || bytes.compare(0, 4, "TZif") != 0 || bytes[4] < '2') return std::nullopt;
    std::uint64_t c[6];  // isut, isstd, leap, time, type, char
    if (!counts(0, c)) return std::nullopt;
    const std::uint64_t second = 44 + c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[0] + c[1];
    if (bytes.compare(static_cast<std::size_t>(std::min<std::uint64_t>(second, bytes.size())), 4, "TZif") != 0 ||
        !counts(second, c) || c[4] == 0 || c[2] != 0) {
        return std::nullopt;  // leap-second ("right/") files count time differently
    }
    const std::uint64_t times = second + 44, types = times + 8 * c[3], infos = types + c[3];
    std::vector<std::int32_t> offsets;
    for (std::uint64_t i = 0; i < c[4]; ++i) {
        std::uint64_t v = 0;
        if (!readBE(bytes, infos + 6 * i, 4, v)) return std::nullopt;
        offsets.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
    std::vector<ListedTransition> out;
    std::int32_t previous = offsets[0];
    for (std::uint64_t i = 0; i < c[3]; ++i) {
        std::uint64_t t = 0, type = 0;
        if (!readBE(bytes, times + 8 * i, 8, t) || !readBE(bytes, types + i, 1, type) || type >= offsets.size()) {
            return std::nullopt;
        }
        out.push_back({static_cast<std::int64_t>(t), previous, offsets[type]});
        previous = offsets[type];
    }
    return out;
}

TEST(ZoneTime, AgreesWithTheZoneDatabaseAroundEveryTransitionOfRecentYears) {
    const fs::path root(platform::kSystemZoneDirectory);
    ASSERT_TRUE(fs::is_directory(root)) << "the machine has no zone descriptions (tzdata)";
    const std::int64_t from = static_cast<std::int64_t>(iso("2025-01-01T00:00:00Z"));
    const std::int64_t to = static_cast<std::int64_t>(iso("2027-01-01T00:00:00Z"));
    std::size_t zones = 0, compared = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), root).string();
        if (it->is_directory() && (name == "posix" || name == "right")) {
            it.disable_recursion_pending();  // copies of the same zones
            continue;
        }
        if (!it->is_regular_file() || !platform::isZoneName(name)) continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto listed = listedTransitions(bytes);
        if (!listed) continue;
        ++zones;
        for (const ListedTransition& t : *listed) {
            if (t.at < from || t.at >= to) continue;
            for (const auto& [moment, offset] : {std::pair{t.at - 1, t.before}, std::pair{t.at, t.after}}) {
                const platform::ZoneTime local = platform::zoneTime(moment, name);
                ASSERT_EQ(local.utcOffset, offset) << name << " at " << moment;
                // The wall clock is the moment moved by that offset.
                const std::int64_t shifted = moment + offset;
                const pv::CivilDate date = pv::civilFromDays((shifted - ((shifted % 86400) + 86400) % 86400) / 86400);
                const std::int64_t second = ((shifted % 86400) + 86400) % 86400;
                EXPECT_EQ(local.year, date.year) << name;
                EXPECT_EQ(local.month, date.month) << name;
                EXPECT_EQ(local.day, date.day) << name;
                EXPECT_EQ(local.hour * 3600 + local.minute * 60 + local.second, second) << name;
                ++compared;
            }
        }
    }
    // Hundreds of zones, a good share of them with summer time.
    EXPECT_GT(zones, 300u);
    EXPECT_GT(compared, 200u);
}

// A compiled zone description of two local time types, standard and
// daylight, named as the footer's rule names them, with two listed
// transitions (to daylight time, then back) and the rule as its footer.
std::string description(std::int32_t standard, std::int32_t daylight, const std::string& standardName,
                        const std::string& daylightName, std::int64_t toDaylight, std::int64_t toStandard,
                        const std::string& footer) {
    std::string out;
    auto be = [&](std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    const std::string names = standardName + '\0' + daylightName + '\0';
    auto block = [&](int timeSize) {
        out += "TZif2";
        out.append(15, '\0');
        for (std::uint64_t count : {0, 0, 0, 2, 2}) be(count, 4);
        be(names.size(), 4);
        be(static_cast<std::uint64_t>(toDaylight), timeSize);
        be(static_cast<std::uint64_t>(toStandard), timeSize);
        out += '\1';
        out += '\0';
        be(static_cast<std::uint32_t>(standard), 4);
        out += '\0';
        out += '\0';
        be(static_cast<std::uint32_t>(daylight), 4);
        out += '\1';
        out += static_cast<char>(standardName.size() + 1);
        out += names;
    };
    block(4);
    block(8);
    out += '\n' + footer + '\n';
    return out;
}

class ZoneRuleTest : public ::testing::Test {
protected:
    // The zone helper reads each description once per process: every zone
    // gets a name of its own.
    std::string zone(const std::string& bytes) {
        const std::string name = "Test/Zone" + std::to_string(next_++);
        fs::create_directories(fs::path(dir.path()) / "Test");
        std::ofstream(fs::path(dir.path()) / name, std::ios::binary) << bytes;
        return name;
    }
    std::int32_t offsetAt(const std::string& name, const char* utc) {
        return platform::zoneTime(static_cast<std::int64_t>(iso(utc)), name, dir.path()).utcOffset;
    }
    sim::PrivateDirectory dir = sim::PrivateDirectory::create("zones");
    int next_ = 0;
};

TEST_F(ZoneRuleTest, TheFootersRuleDecidesPastTheListedTransitions) {
    // 1990's changes listed, the rule for every year after.
    const std::string berlin =
        zone(description(3600, 7200, "CET", "CEST", static_cast<std::int64_t>(iso("1990-03-25T01:00:00Z")),
                         static_cast<std::int64_t>(iso("1990-10-28T01:00:00Z")), "CET-1CEST,M3.5.0,M10.5.0/3"));
    // 2030: last Sunday of March is the 31st, of October the 27th.
    EXPECT_EQ(offsetAt(berlin, "2030-03-31T00:59:59Z"), 3600);
    EXPECT_EQ(offsetAt(berlin, "2030-03-31T01:00:00Z"), 7200);
    EXPECT_EQ(offsetAt(berlin, "2030-10-27T00:59:59Z"), 7200);
    EXPECT_EQ(offsetAt(berlin, "2030-10-27T01:00:00Z"), 3600);
    // Before the first listed change: the first type.
    EXPECT_EQ(offsetAt(berlin, "1980-07-01T00:00:00Z"), 3600);
    // The southern hemisphere: summer time spans the new year.
    const std::string sydney =
        zone(description(36000, 39600, "AEST", "AEDT", static_cast<std::int64_t>(iso("1990-10-06T16:00:00Z")),
                         static_cast<std::int64_t>(iso("1991-04-06T16:00:00Z")), "AEST-10AEDT,M10.1.0,M4.1.0/3"));
    EXPECT_EQ(offsetAt(sydney, "2030-01-01T00:00:00Z"), 39600);
    EXPECT_EQ(offsetAt(sydney, "2030-06-01T00:00:00Z"), 36000);
    // Julian days skip February 29: J60 is March 1 in a leap year too.
    const std::string julian = zone(description(0, 3600, "AAA", "BBB", 100000, 200000, "AAA0BBB,J60,J300"));
    EXPECT_EQ(offsetAt(julian, "2028-02-29T12:00:00Z"), 0);
    EXPECT_EQ(offsetAt(julian, "2028-03-01T12:00:00Z"), 3600);
}

TEST_F(ZoneRuleTest, ChangesThatFallAcrossNewYearAreInTheirOwnYear) {
    // Daylight time from the last Monday of December at 24:30 (so early on
    // a January 1 when that Monday is December 31, as in 2001) to day 144.
    const std::string zoneName =
        zone(description(41400, 45000, "ZXWQ", "WWW", static_cast<std::int64_t>(iso("1998-12-28T13:00:00Z")),
                         static_cast<std::int64_t>(iso("1999-05-23T13:30:00Z")), "ZXWQ-11:30WWW,M12.5.1/24:30,J144"));
    EXPECT_EQ(platform::zoneTime(1009803599, zoneName, dir.path()).utcOffset, 41400);
    EXPECT_EQ(platform::zoneTime(1009803600, zoneName, dir.path()).utcOffset, 45000);
    const platform::ZoneTime newYear = platform::zoneTime(1009803600, zoneName, dir.path());
    EXPECT_EQ(std::tie(newYear.year, newYear.month, newYear.day, newYear.hour, newYear.minute),
              std::make_tuple(std::int64_t{2002}, 1u, 1u, 1u, 30u));
    EXPECT_EQ(offsetAt(zoneName, "2002-05-23T13:29:59Z"), 45000);
    EXPECT_EQ(offsetAt(zoneName, "2002-05-23T13:30:00Z"), 41400);

    // A change an hour before local midnight, given as -1 on January 1.
    const std::string early =
        zone(description(-10800, -7200, "AAA", "BBB", static_cast<std::int64_t>(iso("1999-01-01T02:00:00Z")),
                         static_cast<std::int64_t>(iso("1999-06-01T04:00:00Z")), "AAA3BBB,J1/-1,J152/2"));
    // 2030-01-01 at -1 is 2029-12-31 23:00 local standard time, 02:00 UTC.
    EXPECT_EQ(offsetAt(early, "2030-01-01T01:59:59Z"), -10800);
    EXPECT_EQ(offsetAt(early, "2030-01-01T02:00:00Z"), -7200);
}

TEST_F(ZoneRuleTest, DamagedOrMissingDescriptionsAreUtc) {
    const std::string good = description(3600, 7200, "CET", "CEST", 100000, 200000, "CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(offsetAt(zone(""), "2030-07-01T00:00:00Z"), 0);
    EXPECT_EQ(offsetAt(zone("not a zone description"), "2030-07-01T00:00:00Z"), 0);
    EXPECT_EQ(offsetAt(zone(good.substr(0, 60)), "2030-07-01T00:00:00Z"), 0);
    EXPECT_EQ(offsetAt("Test/Missing", "2030-07-01T00:00:00Z"), 0);
    EXPECT_EQ(offsetAt(zone(good), "2030-07-01T00:00:00Z"), 7200);
}

TEST(ZoneTime, ZoneNamesStayInsideTheDirectory) {
    for (const char* ok : {"Europe/Berlin", "UTC", "Etc/GMT+5", "America/Argentina/Buenos_Aires"}) {
        EXPECT_TRUE(platform::isZoneName(ok)) << ok;
    }
    for (const char* bad : {"", "/etc/passwd", "../etc/passwd", "Europe/../../x", "Europe//Berlin", "Europe/", "./UTC",
                            "file:UTC", "Europe/Berlin\n", "Zone with space"}) {
        EXPECT_FALSE(platform::isZoneName(bad)) << bad;
    }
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
