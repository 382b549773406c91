/*
 * Checks three lists that give a number of digits for each permitted counter key. The tests read
 * the lists directly through whitelistEntries to pin sizes, order and contents, and query them
 * through whitelistDigits to check the index over the same entries. A result of -1 means that the
 * key is not listed, while 0 is a valid digit count, so the two must not be confused. Each lookup
 * names its list, because a key may be in one and absent from another.
 */
#include "nandinfo/health/whitelists.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nandinfo {
namespace {

// Counts how many entries have each digit value. The map creates a group at zero on first use, so
// a value that no entry has is missing from the result and does not show as zero.
std::map<int, int> digitGroups(Whitelist which) {
    std::map<int, int> groups;
    for (const auto& entry : whitelistEntries(which)) ++groups[entry.digits];
    return groups;
}

TEST(Whitelists, CountsAndDigitGroups) {
    EXPECT_EQ(whitelistEntries(Whitelist::RawNANDFTLCounters).size(), 1110u);
    EXPECT_EQ(whitelistEntries(Whitelist::RawNANDMSPCounters).size(), 261u);
    EXPECT_EQ(whitelistEntries(Whitelist::StorageStats).size(), 16u);
    // The groups add up to the list size: 11 + 1 + 7 + 5 + 11 + 256 + 5 + 814 = 1110. There is no
    // group for 7, and a new one would fail the comparison.
    EXPECT_EQ(digitGroups(Whitelist::RawNANDFTLCounters),
              (std::map<int, int>{{0, 11}, {1, 1}, {2, 7}, {3, 5}, {4, 11}, {5, 256}, {6, 5}, {8, 814}}));
    // Here too the groups add up to the size: 1 + 247 + 5 + 2 + 4 + 1 + 1 = 261.
    EXPECT_EQ(digitGroups(Whitelist::RawNANDMSPCounters),
              (std::map<int, int>{{0, 1}, {2, 247}, {3, 5}, {4, 2}, {5, 4}, {6, 1}, {8, 1}}));
}

TEST(Whitelists, CounterListsRunByDigitGroup) {
    // StorageStats is left out because it is not grouped by digits: it starts with 5, 5, 4.
    for (const auto which : {Whitelist::RawNANDFTLCounters, Whitelist::RawNANDMSPCounters}) {
        const auto entries = whitelistEntries(which);
        // Starts at 1 because each entry is compared with the one before it. Equal digits are
        // allowed, which keeps a group together.
        for (std::size_t i = 1; i < entries.size(); ++i)
            EXPECT_LE(entries[i - 1].digits, entries[i].digits) << entries[i].key();
    }
    const auto ftl = whitelistEntries(Whitelist::RawNANDFTLCounters);
    // The first entry belongs to the 0 group and the last to the 8 group.
    EXPECT_EQ(ftl.front().key(), "ESR_APIErrorMessage");
    EXPECT_EQ(ftl.back().key(), "wearLevMoves");
}

TEST(Whitelists, StorageStatsInFull) {
    // The order is part of the check. Keys run in byte order, with capitals before small letters,
    // which is why LTH precedes LowPowerEM and dConfig follows NonEssentialFW.
    const std::vector<std::pair<std::string_view, int>> expected{
        {"EAN_imageSize_BIC", 5},
        {"EAN_imageSize_LTH", 5},
        {"EAN_updateCount_BIC", 4},
        {"EAN_updateCount_FW", 4},
        {"EAN_updateCount_LTH", 4},
        {"EAN_updateCount_LowPowerEM", 4},
        {"EAN_updateCount_NonEssentialFW", 4},
        {"EAN_updateCount_dConfig", 4},
        {"EAN_updateCount_fConfig", 4},
        {"ESR_APIErrorCode", 4},
        {"ESR_DQ_Capacity_GB", 5},
        {"ESR_DQ_Diskfullness_BP", 2},
        {"ESR_averageSLCPECycles", 6},
        {"ESR_averageTLCPECycles", 5},
        {"ESR_formatWeeksSince2000", 5},
        {"ESR_hostWrites", 8},
    };
    std::vector<std::pair<std::string_view, int>> actual;
    for (const auto& entry : whitelistEntries(Whitelist::StorageStats)) actual.emplace_back(entry.key(), entry.digits);
    EXPECT_EQ(actual, expected);
}

TEST(Whitelists, SpotDigits) {
    struct Case {
        Whitelist which;
        std::string_view key;
        int digits;
    };
    // Array elements are listed one by one, with '_' before the index in the FTL list and without
    // it in the MSP list. An array's bare name is therefore no key, as FS2decodedBitFlips shows,
    // and neither is an index past the last, such as lower_die_temperature16 after 15.
    const Case cases[] = {
        {Whitelist::RawNANDFTLCounters, "ESR_APIErrorMessage", 0},
        {Whitelist::RawNANDFTLCounters, "maxQosPerCmdQ_9", 0},
        {Whitelist::RawNANDFTLCounters, "ESR_storeDemoMode", 1},
        {Whitelist::RawNANDFTLCounters, "numEfail", 2},
        {Whitelist::RawNANDFTLCounters, "percentUsed", 3},
        {Whitelist::RawNANDFTLCounters, "nofDies", 4},
        {Whitelist::RawNANDFTLCounters, "qosPerCmdQ_0", 5},
        {Whitelist::RawNANDFTLCounters, "qosPerCmdQ_159", 5},
        {Whitelist::RawNANDFTLCounters, "clogFailReason_12", 5},
        {Whitelist::RawNANDFTLCounters, "averageSLCPECycles", 6},
        {Whitelist::RawNANDFTLCounters, "CacheDepthVsThroughput_255", 8},
        {Whitelist::RawNANDFTLCounters, "bandsPerSpecialFlow_2", 8},
        {Whitelist::RawNANDFTLCounters, "bandsPerSpecialFlow_4", 8},
        {Whitelist::RawNANDFTLCounters, "ESR_hostWrites", 8},
        // Not whitelisted although the counters exist.
        {Whitelist::RawNANDFTLCounters, "bandsPerSpecialFlow_3", -1},
        {Whitelist::RawNANDFTLCounters, "maxQosPerCmdQ_10", -1},
        {Whitelist::RawNANDFTLCounters, "clogFailReason_13", -1},
        {Whitelist::RawNANDFTLCounters, "hostWriteXacts", -1},
        {Whitelist::RawNANDFTLCounters, "oslcLastWAmpUx10", -1},
        {Whitelist::RawNANDMSPCounters, "ESR_APIErrorMessage", 0},
        {Whitelist::RawNANDMSPCounters, "lower_die_temperature15", 2},
        {Whitelist::RawNANDMSPCounters, "FS2decodedBitFlips10", 2},
        {Whitelist::RawNANDMSPCounters, "fw_updates", 3},
        {Whitelist::RawNANDMSPCounters, "boot_block_refresh", 4},
        {Whitelist::RawNANDMSPCounters, "device_config", 5},
        {Whitelist::RawNANDMSPCounters, "ESR_averageSLCPECycles", 6},
        {Whitelist::RawNANDMSPCounters, "ESR_hostWrites", 8},
        {Whitelist::RawNANDMSPCounters, "lower_die_temperature16", -1},
        {Whitelist::RawNANDMSPCounters, "FS2decodedBitFlips", -1},
        {Whitelist::RawNANDMSPCounters, "ESR_storeDemoMode", -1},
        {Whitelist::StorageStats, "ESR_DQ_Diskfullness_BP", 2},
        {Whitelist::StorageStats, "ESR_APIErrorMessage", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whitelistDigits(c.which, c.key), c.digits) << static_cast<int>(c.which) << " " << c.key;
}

TEST(Whitelists, EveryKeyIsFoundThroughItsIndex) {
    for (const auto which : {Whitelist::RawNANDFTLCounters, Whitelist::RawNANDMSPCounters, Whitelist::StorageStats}) {
        // Collects the keys so that duplicates show as a smaller set. With a repeated key the
        // index could reach only one of the two entries.
        std::set<std::string_view> keys;
        for (const auto& entry : whitelistEntries(which)) {
            keys.insert(entry.key());
            EXPECT_EQ(whitelistDigits(which, entry.key()), entry.digits) << entry.key();
        }
        EXPECT_EQ(keys.size(), whitelistEntries(which).size()) << "duplicate keys";
    }
}

// Derives keys that differ from a listed one by a single small change, so that a lookup which
// compared only a part of the key, ignored case or stopped at a zero byte would be caught.
TEST(Whitelists, NearMissesAreAbsent) {
    for (const auto which : {Whitelist::RawNANDFTLCounters, Whitelist::RawNANDMSPCounters, Whitelist::StorageStats}) {
        std::set<std::string> keys;
        // The keys are copied into strings because the variants below are built by editing them.
        for (const auto& entry : whitelistEntries(which)) keys.emplace(entry.key());
        EXPECT_EQ(whitelistDigits(which, ""), -1);
        for (const auto& key : keys) {
            std::string flipped = key;
            // Flipping bit 0x20 turns 'E' (0x45) into 'e' (0x65) and back.
            flipped[0] = static_cast<char>(flipped[0] ^ 0x20);  // other letter case
            // The zero byte is added as a string of length 1, since the literal "\0" would count
            // as empty and add nothing. Variants that happen to be listed themselves are skipped:
            // cutting the last digit of an indexed name can give another element's name.
            for (const std::string& variant :
                 {key.substr(0, key.size() - 1), key + "x", key + std::string(1, '\0'), flipped, "_" + key})
                if (!keys.contains(variant)) {
                    EXPECT_EQ(whitelistDigits(which, variant), -1) << variant;
                }
        }
    }
}

TEST(Whitelists, UnknownWhitelistIsEmpty) {
    // The value 7 matches none of the three lists. ESR_hostWrites is listed with 8 digits in each
    // of them, so falling back to a real list would show as 8 and not -1.
    const auto bogus = static_cast<Whitelist>(7);
    EXPECT_TRUE(whitelistEntries(bogus).empty());
    EXPECT_EQ(whitelistDigits(bogus, "ESR_hostWrites"), -1);
}

}  // namespace
}  // namespace nandinfo
