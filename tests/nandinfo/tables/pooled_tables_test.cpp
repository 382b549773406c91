// The generated tables hold their texts as offsets into character pools; these
// tests read every entry back through the accessors and compare it with the
// table files the sources were generated from, so that a wrong offset or size
// anywhere in a pool shows here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nandinfo/analytics/event_fields.hpp"
#include "nandinfo/health/key_map.hpp"
#include "nandinfo/health/whitelists.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"
#include "nandinfo/parsers/msp_keys.hpp"
#include "nandinfo/util/pooled_text.hpp"
#include "pv/json.hpp"

namespace nandinfo {
namespace {

// Reads a table file from the source tree, so these tests need DIAG_SOURCE_DIR to be defined by
// the build and the sources to be present at run time. A file that cannot be opened reaches the
// parser as empty text.
pv::Value table(const std::string& name) {
    std::ifstream in(std::string(DIAG_SOURCE_DIR) + "/nandinfo/tables/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = pv::fromJson(text.str());
    // EXPECT is used because ASSERT returns without a value and so compiles only in functions
    // returning void. The file name in the message tells which table failed.
    EXPECT_TRUE(parsed.ok()) << name;
    return parsed.ok() ? *parsed : pv::Value();
}

TEST(PooledTables, FTLKeysMatchTheirTable) {
    const pv::Value rows = table("ftl_keys.json");
    const auto keys = statsBufferKeys();
    // The sizes must agree before the loop, which uses one index for both sides.
    ASSERT_EQ(rows.count(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const StatsBufferKey& key = keys[i];
        const pv::Value row = rows.at(i);
        const std::string& name = row.get("name").str();
        // A wrong id or count stops the test here, since the message texts below are built from
        // both and would fail as well.
        ASSERT_EQ(key.id, row.get("id").asU32()) << i;
        ASSERT_EQ(key.count, row.get("count").asU32()) << name;
        // A run's table name keeps its '_', which is the prefix.
        EXPECT_EQ(key.prefix(), name);
        // For a run, prefix() keeps the trailing '_' and name() drops it. For a single value both
        // are the table name unchanged.
        EXPECT_EQ(key.name(), key.isRun() ? name.substr(0, name.size() - 1) : name);
        const std::string head =
            "ASPFTLParseBufferToCxt: " + std::string(key.name()) + "(" + std::to_string(key.id) + ")";
        // The wording differs by kind: a run has a colon and its count, while a single value has
        // neither and speaks of 1 element.
        EXPECT_EQ(key.addMessage(), key.isRun()
                                        ? head + ": Cannot add " + std::to_string(key.count) + " elements to context"
                                        : head + " cannot add 1 element to context");
        // Only runs carry a mismatch text; for a single value it must be empty.
        EXPECT_EQ(
            key.mismatchMessage(),
            key.isRun() ? head + ": (#" + std::to_string(key.count) + ") cfg elements != (%d) buffer elements" : "");
    }
}

TEST(PooledTables, MSPKeysMatchTheirTable) {
    const pv::Value rows = table("msp_keys.json");
    const auto keys = mspStatsKeys();
    ASSERT_EQ(rows.count(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const MSPStatsKey& key = keys[i];
        const pv::Value row = rows.at(i);
        ASSERT_EQ(key.id, row.get("id").asU32()) << i;
        EXPECT_EQ(key.name(), row.get("name").str());
        EXPECT_EQ(key.count, row.get("count").asU32()) << key.name();
        // Rebuilding the text from id, name and count checks the pooled message against the table
        // file and not against another pooled text. The id is printed in decimal.
        const std::string head =
            "ASPMSPParseBufferToCxt: " + std::string(key.name()) + "(" + std::to_string(key.id) + "): ";
        const std::string n = std::to_string(key.count);
        // The count appears twice, so a key with 16 elements reads "cfg 16 elements; (16*4) cfg
        // bytes". The %d stays in the text unfilled.
        EXPECT_EQ(key.sizeMessage(), head + "cfg " + n + " elements; (" + n + "*4) cfg bytes != (%d) buffer bytes");
        EXPECT_EQ(key.addMessage(), head + "Error adding " + n + " elements to context");
    }
}

TEST(PooledTables, WhitelistsMatchTheirTables) {
    const struct {
        Whitelist which;
        const char* file;
    } lists[] = {{Whitelist::RawNANDFTLCounters, "whitelist_ftl.json"},
                 {Whitelist::RawNANDMSPCounters, "whitelist_msp.json"},
                 {Whitelist::StorageStats, "whitelist_stats.json"}};
    for (const auto& list : lists) {
        // Maps sort both sides by key, so the comparison does not depend on the order of the JSON
        // entries or of the generated list.
        std::map<std::string, int> expected, actual;
        const pv::Value file = table(list.file);
        for (const pv::Entry& entry : file.entries()) expected[entry.first.str()] = entry.second.asI32();
        for (const WhitelistEntry& entry : whitelistEntries(list.which))
            actual[std::string(entry.key())] = entry.digits;
        // Comparing whole maps reports a missing key, an extra key and a wrong digit count alike.
        EXPECT_EQ(actual, expected) << list.file;
    }
}

TEST(PooledTables, KeyMapMatchesItsTable) {
    // Each row in the file is an array with the name at position 0 and the exported key at
    // position 1.
    const pv::Value rows = table("keymap.json").get("rows");
    const auto keyMapRows = keyMap();
    ASSERT_EQ(rows.count(), keyMapRows.size());
    for (std::size_t i = 0; i < keyMapRows.size(); ++i) {
        EXPECT_EQ(keyMapRows[i].name(), rows.at(i).at(0).str()) << i;
        EXPECT_EQ(keyMapRows[i].key(), rows.at(i).at(1).str()) << i;
    }
}

TEST(PooledTables, EventFieldsMatchTheirTable) {
    const pv::Value events = table("events.json");
    const auto lists = kavixConfigDetails();
    ASSERT_EQ(events.count(), lists.size());
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // Events are matched by position, so the generated lists must keep the order in which the
        // entries come from the file.
        const pv::Entry& event = events.entries()[i];
        EXPECT_EQ(lists[i].eventName, event.first.view());
        // Only actual is filled by this declaration; expected starts empty and takes its fields
        // from the file in the loop below. Field order counts, since vectors are compared element
        // by element.
        std::vector<std::string> expected, actual(lists[i].fields.begin(), lists[i].fields.end());
        for (const pv::Value& field : event.second.elements()) expected.push_back(field.str());
        EXPECT_EQ(actual, expected) << event.first.view();
    }
}

TEST(PooledTables, TextListsReadAsRanges) {
    // The texts lie end to end without separators: alpha takes offsets 0 to 4, beta 5 to 8 and
    // gamma 9 to 13. Only the stored sizes tell where one stops.
    static constexpr char kPool[] = "alphabetagamma";
    static constexpr PooledText kTexts[] = {{0, 5}, {5, 4}, {9, 5}, {0, 0}};
    const PooledTexts texts(kPool, kTexts);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts.front(), "alpha");
    EXPECT_EQ(texts[1], "beta");
    // The last entry has size 0 and must read as an empty text, not as the end of the list.
    EXPECT_EQ(texts.back(), "");
    EXPECT_EQ(std::vector<std::string_view>(texts.begin(), texts.end()),
              (std::vector<std::string_view>{"alpha", "beta", "gamma", ""}));
    // Iterator difference and offset must work as well as stepping, so that the range can be
    // indexed from its start.
    EXPECT_EQ(texts.end() - texts.begin(), 4);
    EXPECT_EQ(*(texts.begin() + 2), "gamma");
    EXPECT_TRUE(PooledTexts().empty());
    // A text ending past its pool is caught by the tables' compile-time check.
    static_assert(PooledText{9, 5}.fits(14) && !PooledText{10, 5}.fits(14));
    // Offset plus size would wrap round to 1 in 32 bits and seem to fit, so the check must not add
    // them in that width.
    static_assert(!PooledText{0xFFFFFFFFu, 2}.fits(0xFFFFFFFFu));
}

}  // namespace
}  // namespace nandinfo
