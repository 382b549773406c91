// The zone description reader on its own: damaged and odd descriptions, the
// footer rule's forms, and moments at the ends of the 64-bit range.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/time_zones.hpp"
#include "pv/civil_date.hpp"

namespace {

// One moment in each half of the year, so a rule with daylight time shows both of its offsets.
constexpr std::int64_t kJan2030 = 1893456000;  // 2030-01-01T00:00:00Z
constexpr std::int64_t kJul2030 = 1909094400;  // 2030-07-01T00:00:00Z

struct Type {
    // Seconds east of UTC: 3600 is one hour ahead.
    std::int32_t offset;
    bool dst;
};

// A compiled description: the transitions (time, type), the types and the
// footer; version 2 with both data blocks unless `version` is '\0'.
struct Description {
    // The second number is an index into `types`. Nothing here checks order or range, so tests can
    // build broken descriptions too.
    std::vector<std::pair<std::int64_t, std::uint8_t>> transitions;
    std::vector<Type> types;
    // One abbreviation shared by all types; bytes() adds the closing NUL and counts it.
    std::string names = "AAA";
    std::string footer;
    char version = '2';

    std::string bytes() const {
        std::string out;
        // Big-endian, highest byte first. With n = 4 just the low 32 bits of a time are kept,
        // which is enough for the 1990 transitions used here.
        auto be = [&](std::uint64_t v, int n) {
            for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
        };
        auto block = [&](int timeSize) {
            out += "TZif";
            out += version;
            // Pads the header: 4 bytes of magic, 1 of version, these 15 and six 4-byte counts make
            // 44, the number the offsets in the damage test build on.
            out.append(15, '\0');
            for (std::uint64_t count :
                 {std::uint64_t{0}, std::uint64_t{0}, std::uint64_t{0}, std::uint64_t{transitions.size()},
                  std::uint64_t{types.size()}, std::uint64_t{names.size() + 1}}) {
                be(count, 4);
            }
            // All times come first and then all type indexes, in two separate runs rather than in
            // pairs.
            for (const auto& t : transitions) be(static_cast<std::uint64_t>(t.first), timeSize);
            for (const auto& t : transitions) out += static_cast<char>(t.second);
            for (const Type& t : types) {
                be(static_cast<std::uint32_t>(t.offset), 4);
                out += static_cast<char>(t.dst);
                // The index of the type's abbreviation, here the start of `names`.
                out += '\0';
            }
            out += names;
            out += '\0';
        };
        block(4);
        // The first version ends after the 32-bit block. Later ones repeat the data with 64-bit
        // times and put the footer between two newlines.
        if (version != '\0') {
            block(8);
            out += '\n' + footer + '\n';
        }
        return out;
    }
};

Description berlinLike() {
    Description d;
    d.transitions = {{638326800, 1}, {654656400, 0}};  // 1990-03-25 01:00Z, 1990-09-30 01:00Z
    d.types = {{3600, false}, {7200, true}};
    d.names = "CET";
    // The footer's sign runs against the types' offsets: CET-1 is one hour east, 3600. Daylight
    // time defaults to one hour more, 7200.
    d.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
    return d;
}

// Writes a 32-bit big-endian count at `at`.
std::string withCount(std::string bytes, std::size_t at, std::uint32_t value) {
    // i = 0 shifts by 24 and stores the highest byte. The length stays the same, so a patched
    // count disagrees with the data behind it.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * (3 - i)));
    return bytes;
}

TEST(ZoneDescription, RefusesDamagedDescriptions) {
    const std::string good = berlinLike().bytes();
    ASSERT_TRUE(platform::ZoneDescription::parse(good));
    // Every cut before the end of the second data block.
    const std::size_t footerAt = good.size() - berlinLike().footer.size() - 2;
    for (std::size_t size = 0; size < footerAt; ++size) {
        EXPECT_FALSE(platform::ZoneDescription::parse(good.substr(0, size))) << "cut at " << size;
    }

    Description descending = berlinLike();
    descending.transitions = {{654656400, 0}, {638326800, 1}};
    Description repeated = berlinLike();
    // Equal times are refused as well: transitions have to rise strictly.
    repeated.transitions = {{638326800, 1}, {638326800, 0}};
    Description noSuchType = berlinLike();
    // The types have indexes 0 and 1, so 2 is the first that is missing.
    noSuchType.transitions[1].second = 2;
    Description noTypes = berlinLike();
    noTypes.transitions.clear();
    noTypes.types.clear();
    Description dayLongOffset = berlinLike();
    dayLongOffset.types[1].offset = 86400;
    Description lowestOffset = berlinLike();
    // This value has no positive counterpart in 32 bits, so a range check that negates it first
    // would overflow.
    lowestOffset.types[0].offset = std::numeric_limits<std::int32_t>::min();
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string versionOne = good;
    versionOne[4] = '1';
    // The counts start at byte 20: isut, isstd, leap, time, type, char.
    const std::size_t second = 44 + 2 * 5 + 2 * 6 + 4;  // where the second header starts
    // Offsets such as 24, 32 and 40 pick one count within a header; adding `second` picks the same
    // count in the second one. The huge counts also catch size sums that wrap or are trusted
    // before being compared with the bytes present.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"descending transitions", descending.bytes()},
             {"repeated transition", repeated.bytes()},
             {"transition to a missing type", noSuchType.bytes()},
             {"no types", noTypes.bytes()},
             {"offset of a day", dayLongOffset.bytes()},
             {"lowest offset", lowestOffset.bytes()},
             {"magic", badMagic},
             {"version 1", versionOne},
             {"no abbreviations", withCount(withCount(good, 40, 0), second + 40, 0)},
             {"standard indicators for some types", withCount(withCount(good, 24, 1), second + 24, 1)},
             {"huge transition count", withCount(good, second + 32, 0xFFFFFFFF)},
             {"huge leap count", withCount(good, second + 28, 0xFFFFFFFF)},
             {"huge first block", withCount(good, 32, 0xFFFFFFFF)},
             {"abbreviation past the names",
              [&] {
                  std::string b = good;
                  // Past the header, two 8-byte times and two indexes, byte 5 of the first type:
                  // 70 + 44 + 16 + 2 + 5 = 137. Index 9 lies beyond the 4 bytes of names.
                  b[second + 44 + 2 * 8 + 2 + 5] = 9;  // the first type's abbreviation index
                  return b;
              }()},
         }) {
        EXPECT_FALSE(platform::ZoneDescription::parse(bytes)) << name;
    }
}

TEST(ZoneDescription, ListedTransitionsThenTheFooterOrTheLastType) {
    const std::int64_t first = 638326800, last = 654656400;
    struct Case {
        const char* name;
        Description zone;
        // Offsets before the first transition, between the two, and in July 2030, long after the
        // last one, where the footer decides if there is a usable one.
        std::int32_t before, between, after2030Jul;
    };
    Description v1 = berlinLike();
    v1.version = '\0';
    Description noFooter = berlinLike();
    noFooter.footer = "";
    Description badFooter = berlinLike();
    // Gives a start of daylight time but no end. The description still parses; the footer is
    // dropped and the last transition's type holds, 3600 instead of 7200.
    badFooter.footer = "CET-1CEST,M3.5.0";
    Description onlyFooter;
    onlyFooter.types = {{0, false}};
    onlyFooter.footer = "<+0330>-3:30";
    for (const Case& c :
         {Case{"v2 with its rule", berlinLike(), 3600, 7200, 7200},
          Case{"v1: 32-bit data, no footer", v1, 3600, 7200, 3600}, Case{"empty footer", noFooter, 3600, 7200, 3600},
          Case{"unreadable footer", badFooter, 3600, 7200, 3600}}) {
        const std::optional<platform::ZoneDescription> zone = platform::ZoneDescription::parse(c.zone.bytes());
        ASSERT_TRUE(zone) << c.name;
        // A transition counts from its own second on: one second earlier the old offset still
        // applies.
        EXPECT_EQ(zone->utcOffsetAt(first - 1), c.before) << c.name;
        EXPECT_EQ(zone->utcOffsetAt(first), c.between) << c.name;
        EXPECT_EQ(zone->utcOffsetAt(last - 1), c.between) << c.name;
        EXPECT_EQ(zone->utcOffsetAt(kJul2030), c.after2030Jul) << c.name;
    }
    // No transitions at all: the footer everywhere.
    const std::optional<platform::ZoneDescription> zone = platform::ZoneDescription::parse(onlyFooter.bytes());
    ASSERT_TRUE(zone);
    // 3 h 30 min is 12600 s. The single type says 0, so this number can only come from the footer.
    EXPECT_EQ(zone->utcOffsetAt(-5000000000), 12600);
    EXPECT_EQ(zone->utcOffsetAt(kJul2030), 12600);
}

TEST(ZoneRule, ReadsEveryFormOfTheRule) {
    struct Case {
        const char* rule;
        std::int32_t january, july;
    };
    // Offsets in a rule count westward, so +3:30:15 becomes -(10800 + 1800 + 15) = -12615. The
    // rule from October to April is a southern one, with daylight time in January. In J365/25,
    // hour 25 of December 31 in daylight time is midnight of January 1 in standard time, so no gap
    // is left.
    for (const Case& c : {
             Case{"UTC0", 0, 0},
             Case{"<+0330>-3:30", 12600, 12600},
             Case{"<-0330>+3:30:15", -12615, -12615},
             // Daylight time without dates: the second Sunday of March to
             // the first of November.
             Case{"EST5EDT", -18000, -14400},
             // Its own daylight offset.
             Case{"AAA-10BBB-10:30,M10.1.0,M4.1.0/3", 37800, 36000},
             // Daylight time all year: it starts on January 1 as it ends.
             Case{"EST5EDT,0/0,J365/25", -14400, -14400},
             // Changes at negative hours of the day.
             Case{"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", -7200, -3600},
         }) {
        const std::optional<platform::ZoneRule> rule = platform::ZoneRule::parse(c.rule);
        ASSERT_TRUE(rule) << c.rule;
        EXPECT_EQ(rule->utcOffsetAt(kJan2030), c.january) << c.rule;
        EXPECT_EQ(rule->utcOffsetAt(kJul2030), c.july) << c.rule;
    }
    // The default dates: 2030-03-10 and 2030-11-03, at 02:00 local time.
    const std::optional<platform::ZoneRule> us = platform::ZoneRule::parse("EST5EDT");
    ASSERT_TRUE(us);
    // 02:00 at five hours behind UTC is 07:00Z. In November the clock still shows daylight time,
    // so 02:00 is 06:00Z.
    EXPECT_EQ(us->utcOffsetAt(1899356400 - 1), -18000);
    EXPECT_EQ(us->utcOffsetAt(1899356400), -14400);
    EXPECT_EQ(us->utcOffsetAt(1919916000 - 1), -14400);
    EXPECT_EQ(us->utcOffsetAt(1919916000), -18000);

    // Many rows sit just past a limit: week 6, weekday 7, J0 where those days start at 1, day 366
    // where the others end at 365, hour 168. The trailing x shows that the whole text has to be
    // used up.
    for (const char* bad :
         {"", "CET", "-1", "<>0", "<CET-1", "C-T-1", "CET-25", "CET-1:60", "CET-1CEST,M3.5.0",
          "CET-1CEST,M13.1.0,M10.5.0", "CET-1CEST,M3.6.0,M10.5.0", "CET-1CEST,M3.5.7,M10.5.0", "CET-1CEST,J0,J100",
          "CET-1CEST,366,J100", "CET-1CEST,M3.5.0/168,M10.5.0", "CET-1CEST,M3.5.0,M10.5.0/3x", "CET-1 CEST"}) {
        EXPECT_FALSE(platform::ZoneRule::parse(bad)) << bad;
    }
}

TEST(ZoneRule, TheSameDayOfEveryYearInTheFarPastAndFuture) {
    const std::optional<platform::ZoneRule> rule = platform::ZoneRule::parse("CET-1CEST,M3.5.0,M10.5.0/3");
    ASSERT_TRUE(rule);
    // 400 years on, the calendar and the weekdays repeat.
    const std::int64_t cycle = 146097 * std::int64_t{86400};
    for (const std::int64_t years400 : {-1000000, -3, -1, 1, 7, 1000000}) {
        // The last two moments lie on either side of the change on 2030-03-31 at 01:00Z, so a slip
        // of one second in a far year would show.
        for (const std::int64_t moment : {kJan2030, kJul2030, std::int64_t{1901149200} - 1, std::int64_t{1901149200}}) {
            EXPECT_EQ(rule->utcOffsetAt(moment + years400 * cycle), rule->utcOffsetAt(moment)) << years400;
        }
    }
}

TEST(ZoneTime, MomentsAtTheEndsOfTheRangeStayInTheCalendar) {
    // The extremes shifted by the zone's offset: no overflow, and the wall
    // clock is still the moment moved by the offset.
    for (const std::int64_t moment :
         {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata"}) {
            const platform::ZoneTime t = platform::zoneTime(moment, zone);
            EXPECT_GE(t.month, 1u) << zone;
            EXPECT_LE(t.month, 12u) << zone;
            EXPECT_LT(t.hour, 24u) << zone;
            const std::int64_t days = pv::daysFromCivil(t.year, t.month, t.day);
            const std::int64_t daySecond = t.hour * 3600 + t.minute * 60 + t.second;
            // moment + offset == days * 86400 + daySecond, compared without overflow.
            const std::int64_t momentDays = moment / 86400 - (moment % 86400 < 0 ? 1 : 0);
            const std::int64_t momentSecond = (moment % 86400 + 86400) % 86400;
            // Subtracting the days first leaves a tiny number to multiply; days * 86400 on its own
            // could pass the 64-bit range at these extremes.
            EXPECT_EQ((days - momentDays) * 86400 + daySecond - momentSecond, t.utcOffset) << zone << " " << moment;
        }
    }
}

}  // namespace
