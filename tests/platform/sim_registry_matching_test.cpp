/*
 * Checks which services a matching description selects. The tests build a description by hand or
 * through the registry's helpers, run it, and compare the names found, which come in the order the
 * entries were added. Criteria are combined, so adding one can only narrow the result, and a
 * criterion of the wrong type matches nothing instead of being ignored. Values are compared
 * together with their number type.
 */
#include "sim_registry_fixture.hpp"

namespace registry_test {
namespace {

// The entries differ by one detail each: bluetooth stores its unit as a 64-bit number, the others
// as 32-bit ones, and dt-nand repeats nand's class and unit outside the service plane.
class MatchingTest : public RegistryTest {
protected:
    void SetUp() override {
        add("nand", "Controller", "", {"IOService"},
            pv::Dictionary({{"unit", pv::I32(5)}, {"kind", pv::String("ssd")}}));
        add("bluetooth", "Radio", "", {"IOService"}, pv::Dictionary({{"unit", pv::I64(5)}}));
        add("wlan", "Radio", "", {"IOService"}, pv::Dictionary({{"unit", pv::I32(5)}}));
        // Same class, but only in the device tree: services never include it.
        add("dt-nand", "Controller", "", {"IODeviceTree"}, pv::Dictionary({{"unit", pv::I32(5)}}));
        // Filled in directly, leaving id and name empty, so that there is a service with no name
        // to match.
        sim::EntryDescriptor unnamed;
        unnamed.className = "Radio";
        ASSERT_TRUE(reg.addEntry(unnamed));
    }
};

TEST_F(MatchingTest, ByClassNameTakesServicesInInsertionOrder) {
    EXPECT_EQ(matchingNames(reg.serviceMatching("Radio")), (Names{"bluetooth", "wlan", ""}));
    EXPECT_EQ(matchingNames(reg.serviceMatching("Controller")), (Names{"nand"}));
    EXPECT_EQ(matchingNames(reg.serviceMatching("Missing")), Names{});

    // With several matches the single lookup gives the first one added, bluetooth.
    Handle first = service("Radio");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(reg.className(first), "Radio");
    EXPECT_EQ(reg.nodeName(first), "bluetooth");
    EXPECT_EQ(reg.release(first), platform::kSuccess);
    EXPECT_EQ(service("Missing"), 0u);

    // A description is made only from a name that is there and is UTF-8.
    for (const char* bad : {"", "Radio\xFF", "Radio\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
        // The broken samples end in a byte UTF-8 never uses, a lead byte without its continuation,
        // an overlong form and an encoded surrogate. Both helpers must refuse each of them.
        EXPECT_TRUE(reg.serviceMatching(bad).isNone()) << bad;
        EXPECT_TRUE(reg.serviceNameMatching(bad).isNone()) << bad;
    }
}

// In an array the elements that aren't strings are skipped, and the result keeps the registry's
// order: wlan, 3, nand gives nand, then wlan. For a dictionary the keys count and the values
// don't, so bluetooth matches even with false. Data holding the same letters as a name is not a
// string and matches nothing.
TEST_F(MatchingTest, NameMatchAcceptsStringArrayOrDictionaryKeys) {
    struct Case {
        const char* label;
        pv::Value criterion;
        Names expected;
    };
    const Case cases[] = {
        {"string", pv::String("wlan"), {"wlan"}},
        {"array", pv::Array({pv::String("wlan"), pv::I32(3), pv::String("nand")}), {"nand", "wlan"}},
        {"dictionary keys", pv::Dictionary({{"bluetooth", pv::Bool(false)}}), {"bluetooth"}},
        {"empty name never matches an unnamed entry", pv::String(""), {}},
        {"number", pv::I32(1), {}},
        {"data", pv::Data(std::vector<std::uint8_t>{'w', 'l', 'a', 'n'}), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchingNames(pv::Dictionary({{"IONameMatch", c.criterion}})), c.expected) << c.label;
    }
    EXPECT_EQ(matchingNames(reg.serviceNameMatching("bluetooth")), (Names{"bluetooth"}));
}

// dt-nand also has a 32-bit unit of 5 but is missing from the results, because the search covers
// services only.
TEST_F(MatchingTest, PropertyMatchNeedsEveryPropertyEqualIncludingNumberType) {
    struct Case {
        const char* label;
        pv::Value properties;
        Names expected;
    };
    const Case cases[] = {
        {"i32 5", pv::Dictionary({{"unit", pv::I32(5)}}), {"nand", "wlan"}},
        {"i64 5 is another value", pv::Dictionary({{"unit", pv::I64(5)}}), {"bluetooth"}},
        {"all entries must hold", pv::Dictionary({{"unit", pv::I32(5)}, {"kind", pv::String("ssd")}}), {"nand"}},
        {"missing property", pv::Dictionary({{"absent", pv::I32(5)}}), {}},
        {"not a dictionary", pv::String("unit"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchingNames(pv::Dictionary({{"IOPropertyMatch", c.properties}})), c.expected) << c.label;
    }
}

TEST_F(MatchingTest, EveryCriterionPresentMustHold) {
    auto matching = pv::Dictionary(
        {{"ClassMatch", pv::String("Radio")}, {"IOPropertyMatch", pv::Dictionary({{"unit", pv::I32(5)}})}});
    // Class alone would give bluetooth, wlan and the unnamed entry. The 32-bit unit leaves wlan,
    // as bluetooth's is 64-bit and the unnamed one has none.
    EXPECT_EQ(matchingNames(matching), (Names{"wlan"}));
    matching.set("IONameMatch", pv::String("bluetooth"));
    // Now each candidate fails somewhere: wlan on its name, bluetooth on its unit.
    EXPECT_EQ(matchingNames(matching), Names{});
    // A class criterion that isn't a string rejects all entries; it is not treated as absent.
    EXPECT_EQ(matchingNames(pv::Dictionary({{"ClassMatch", pv::I32(1)}})), Names{});
}

TEST_F(MatchingTest, MissingOrNonDictionaryDescriptionMatchesNothing) {
    EXPECT_EQ(reg.getMatchingService(pv::Value()), 0u);
    EXPECT_EQ(reg.getMatchingService(pv::String("Radio")), 0u);
    EXPECT_EQ(matchingNames(pv::String("Radio")), Names{});

    Handle it = 77;
    // A missing description is an error here, not an empty result, and the output handle is
    // cleared from 77 to zero.
    EXPECT_EQ(reg.getMatchingServices(pv::Value(), it), platform::kErrorBadArgument);
    EXPECT_EQ(it, 0u);
}

TEST_F(MatchingTest, IteratorKeepsItsOwnCopyOfTheDescription) {
    auto matching = reg.serviceMatching("Controller");
    Handle it = 0;
    ASSERT_EQ(reg.getMatchingServices(matching, it), platform::kSuccess);
    matching.set("ClassMatch", pv::String("Radio"));
    // The reset makes the iterator search again. Had it shared the edited description, it would
    // now give the three Radio entries instead of nand.
    reg.iteratorReset(it);
    EXPECT_EQ(drain(it), (Names{"nand"}));
    EXPECT_EQ(reg.release(it), platform::kSuccess);
}

TEST_F(MatchingTest, DescriptionsAreMadeOnlyFromUsableNames) {
    EXPECT_EQ(reg.serviceMatching("Radio"), pv::Dictionary({{"ClassMatch", pv::String("Radio")}}));
    EXPECT_EQ(reg.serviceNameMatching("wlan"), pv::Dictionary({{"IONameMatch", pv::String("wlan")}}));
    EXPECT_TRUE(reg.serviceMatching("").isNone());
    EXPECT_TRUE(reg.serviceNameMatching("").isNone());
    EXPECT_TRUE(reg.serviceMatching("\xff\xfe").isNone());
    EXPECT_TRUE(reg.serviceNameMatching("ab\xc3").isNone());
    // Text outside ASCII is accepted when its sequence is complete; the line before cuts off the
    // same lead byte.
    EXPECT_FALSE(reg.serviceMatching("caf\xc3\xa9").isNone());
}

}  // namespace
}  // namespace registry_test
