/*
 * Tests the helpers that search the registry by property and turn property values into bytes,
 * along with the Western (Roman) text encoding they rely on. Each search test fills the simulated
 * registry, runs FindDevicesWithProp or findDeviceWithName through the current platform, and then
 * looks at the status, the count, the stored handles and the recorded diagnostics. A successful
 * search hands its stored handles to the caller, so tests release them, mostly through
 * takeClasses, before the base fixture looks for leftovers. Faults and mid-walk changes come from
 * the fault injector and from a registry wrapper.
 */
#include "platform/registry_helpers.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "helpers_fixture.hpp"
#include "platform/western_roman.hpp"

namespace {

using namespace helpers_test;
using platform::DT_ConvertPVTypeRefToValue;
using platform::DT_PVTypeRefSize;
using platform::FindDevicesWithProp;
using platform::findDeviceWithName;
using platform::Handle;

// Adds shortcuts for the commonest set-up, entries that differ only in their "name" property, and
// for reading results back.
class RegistryHelpersTest : public HelpersTest {
protected:
    // A service whose "name" property is `name`, told apart by its class.
    void addNamed(std::string className, pv::Value name) {
        // The node name is left empty, so a match can come only from the property.
        addService(std::move(className), "", pv::Dictionary({{"name", std::move(name)}}));
    }
    // Class names of the stored handles, releasing them.
    std::vector<std::string> takeClasses(const Handle* entries, std::int32_t stored) {
        // `stored` has to be the number of handles in the array. The count from a search can be
        // larger, as it includes matches that found no room.
        std::vector<std::string> classes;
        for (std::int32_t i = 0; i < stored; ++i) {
            classes.push_back(sim->className(entries[i]));
            sim->release(entries[i]);
        }
        return classes;
    }
};

// --- the Western (Roman) table -----------------------------------------------

TEST(WesternRomanTest, EveryByteRoundTripsThroughItsCodePoint) {
    // The counter is an int because a std::uint8_t wraps from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = platform::westernRomanToUnicode(static_cast<std::uint8_t>(b));
        const auto back = platform::westernRomanFromUnicode(cp);
        ASSERT_TRUE(back.has_value()) << "byte " << b;
        EXPECT_EQ(*back, b);
    }
    // The round trip would hold for any one-to-one table, so a few fixed pairs pin down that it is
    // the right one.
    EXPECT_EQ(platform::westernRomanToUnicode(0x8E), U'é');
    EXPECT_EQ(platform::westernRomanToUnicode(0xDB), U'€');
    EXPECT_EQ(platform::westernRomanToUnicode(0xF0), char32_t{0xF8FF});
    EXPECT_EQ(platform::westernRomanToUnicode(0xFF), char32_t{0x02C7});
    EXPECT_FALSE(platform::westernRomanFromUnicode(U'Ж').has_value());
    // This code point needs more than 16 bits; cut down to 16 it would become 0xF600, so the
    // lookup must compare it whole.
    EXPECT_FALSE(platform::westernRomanFromUnicode(char32_t{0x1F600}).has_value());
}

TEST(WesternRomanTest, EncodingStopsAtTheFirstCharacterItCannotHold) {
    struct Case {
        std::string utf8;
        std::size_t room;
        Bytes expected;
    };
    // Some literals are split in two because a \x escape takes in every hex digit that follows:
    // written in one piece, "\x96cd" would be a single escape and not a byte followed by "cd".
    const Case cases[] = {
        {"café", 8, {'c', 'a', 'f', 0x8E}},
        {"ab\xD0\x96"
         "cd",
         8,
         {'a', 'b'}},  // Cyrillic Zhe
        {"ab\xF0\x9F\x98\x80"
         "c",
         8,
         {'a', 'b'}},  // outside the basic plane
        {"ab\xC3"
         "cd",
         8,
         {'a', 'b'}},                   // truncated sequence
        {"ab\xC0\xAF", 8, {'a', 'b'}},  // overlong '/'
        {"abcdef", 3, {'a', 'b', 'c'}},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 8> out{};
        // The span's length is the only limit given: with room for 3, "abcdef" yields "abc" and a
        // result of 3. Stopping early, for want of room or at a character that cannot be encoded,
        // is not reported apart from that number.
        const auto n = platform::westernRomanFromUtf8(c.utf8, std::span(out).first(c.room));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.expected) << c.utf8;
    }
    EXPECT_EQ(platform::westernRomanToUtf8("caf\x8E \xDB"), "café €");
}

// --- DT_PVTypeRefSize ---------------------------------------------------------

TEST_F(RegistryHelpersTest, ByteSizeFollowsTheKindAndStoredType) {
    // Text is measured in UTF-16 units: "café" is 5 bytes of UTF-8 but 4 units, and a letter
    // followed by an emoji is 1 + 2 = 3. Dates, containers and null have no byte form and give 0,
    // the same answer as an empty string, so 0 alone does not tell a caller which it was.
    const std::pair<pv::Value, std::uint32_t> cases[] = {
        {pv::Bool(false), 1},
        {pv::I8(-1), 1},
        {pv::U16(7), 2},
        {pv::I32(300), 4},
        {pv::F32(1.5f), 4},
        {pv::I64(300), 8},
        {pv::F64(2.5), 8},
        {pv::String("café"), 4},
        {pv::String("a\xF0\x9F\x98\x80"), 3},  // a surrogate pair counts twice
        {pv::String(""), 0},
        {dataOf("0123456789abcdef"), 16},
        {pv::Date(0), 0},
        {pv::Array({pv::I32(1)}), 0},
        {pv::Dictionary({{"a", pv::I32(1)}}), 0},
        {pv::Null(), 0},
        {pv::Value{}, 0},
    };
    for (const auto& [value, size] : cases) EXPECT_EQ(DT_PVTypeRefSize(value), size) << value.describe();
    EXPECT_TRUE(log->lines.empty());
}

// --- DT_ConvertPVTypeRefToValue -----------------------------------------------

TEST_F(RegistryHelpersTest, ConvertWritesEachKindInItsOwnForm) {
    double half = 0.5;
    Bytes halfBytes(sizeof half);
    // Copying the double's memory gives the expected bytes in the machine's own order, whatever
    // that is.
    std::memcpy(halfBytes.data(), &half, sizeof half);
    struct Case {
        pv::Value value;
        Bytes expected;
    };
    // The integer rows spell out little-endian order: 300 is 0x012C and becomes 2C 01 00 00, and
    // -2 in 16 bits is 0xFFFE and becomes FE FF.
    const Case cases[] = {
        {pv::Bool(true), {1}},
        {pv::Bool(false), {0}},
        {pv::I16(-2), {0xFE, 0xFF}},
        {pv::U32(300), {0x2C, 0x01, 0x00, 0x00}},
        {pv::I64(-1), Bytes(8, 0xFF)},
        {pv::F64(half), halfBytes},
        {dataOf("\x01\x02\x03"), {1, 2, 3}},
        {pv::String("café"), {'c', 'a', 'f', 0x8E}},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 16> buffer;
        // The filler shows where writing stopped. The longest value here takes 8 of the 16 bytes,
        // so buffer[length] is always inside the array and must still hold 0xAA.
        buffer.fill(0xAA);
        // The length works both ways: the room in the buffer going in, the size of the value
        // coming out.
        std::uint32_t length = buffer.size();
        ASSERT_EQ(DT_ConvertPVTypeRefToValue(c.value, buffer.data(), &length), 0) << c.value.describe();
        EXPECT_EQ(length, c.expected.size());
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), c.expected) << c.value.describe();
        EXPECT_EQ(buffer[length], 0xAA) << "wrote past the value: " << c.value.describe();
    }
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(RegistryHelpersTest, ConvertKeepsWhatFitsOfAStringTheEncodingCannotHold) {
    std::array<std::uint8_t, 8> buffer;
    buffer.fill(0xAA);
    std::uint32_t length = buffer.size();
    // Encoding stops at the Cyrillic letter, so "ab" is written and the third byte keeps its
    // filler. The call still reports success with a length of 5, so a caller cannot take the
    // length as the number of bytes written.
    EXPECT_EQ(DT_ConvertPVTypeRefToValue(pv::String("ab\xD0\x96"
                                                    "cd"),
                                         buffer.data(), &length),
              0);
    EXPECT_EQ(length, 5u);  // the UTF-16 length, not the bytes that fit
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), (Bytes{'a', 'b', 0xAA}));
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(RegistryHelpersTest, ConvertRefusesMissingOrShortBuffers) {
    std::array<std::uint8_t, 8> buffer{};
    struct Case {
        const char* what;
        void* buffer;
        bool withLength;
        std::uint32_t length;
    };
    // The value is a 4-byte number in every row, so what gets refused is the buffer or the length,
    // never the kind of value.
    const Case cases[] = {
        {"4-byte number into 2", buffer.data(), true, 2},
        {"length 0", buffer.data(), true, 0},
        {"no buffer", nullptr, true, 8},
        {"no length", buffer.data(), false, 0},
    };
    for (const auto& c : cases) {
        log->lines.clear();
        std::uint32_t length = c.length;
        EXPECT_EQ(DT_ConvertPVTypeRefToValue(pv::I32(7), c.buffer, c.withLength ? &length : nullptr), 1) << c.what;
        // A refusal leaves the caller's length alone and does not report the size that was needed.
        EXPECT_EQ(length, c.length) << c.what;
        EXPECT_EQ(log->lines, DiagLines{error6("Could not convert PVTypeRef to value")}) << c.what;
    }
    // Nothing may be written in part: had the low bytes of the 7 gone into the 2-byte room, the
    // first byte would no longer be 0.
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{}));
}

TEST_F(RegistryHelpersTest, ConvertFailsSilentlyForKindsWithoutBytes) {
    // These are kinds whose size is 0. With 8 bytes of room the kind alone causes the failure,
    // which returns 1 like a bad buffer but logs nothing.
    for (const auto& value : {pv::Date(5), pv::Array({pv::I32(1)}), pv::Dictionary(), pv::Null()}) {
        std::array<std::uint8_t, 8> buffer{};
        std::uint32_t length = buffer.size();
        EXPECT_EQ(DT_ConvertPVTypeRefToValue(value, buffer.data(), &length), 1) << value.describe();
        EXPECT_EQ(length, 8u);
    }
    EXPECT_TRUE(log->lines.empty());
}

// --- FindDevicesWithProp ----------------------------------------------------

TEST_F(RegistryHelpersTest, ValueMatchesWithItsTerminatingZeroAndNoFurther) {
    // The explicit lengths keep the zero bytes inside the data; built from the bare literal, a
    // string_view would end at the first one. Here 10 is the 9 letters and one terminating zero.
    addNamed("Exact", dataOf(std::string_view("bluetooth\0", 10)));
    addNamed("Longer", dataOf(std::string_view("bluetooth-le\0", 13)));
    addNamed("NoZero", dataOf("bluetooth"));
    addNamed("TwoZeros", dataOf(std::string_view("bluetooth\0\0", 11)));
    addNamed("Prefix", dataOf("blue"));
    addNamed("Other", dataOf(std::string_view("wlan\0", 5)));
    addNamed("AsString", pv::String("bluetooth"));
    addService("Unnamed", "", pv::Dictionary({{"model", dataOf("bluetooth")}}));

    std::array<Handle, 10> entries{};
    std::int32_t count = -1;
    EXPECT_EQ(FindDevicesWithProp("IOService:name", "bluetooth", entries.data(), 10, &count), 0);
    ASSERT_EQ(count, 4);
    // The property's own bytes are compared with the searched text and its zero, 10 bytes in all.
    // "blue" matches on its 4 bytes and "bluetooth" on 9, with or without the zero. "bluetooth-le"
    // differs at the tenth byte, and the value with two zeros has 11 bytes, one more than there is
    // to compare with.
    EXPECT_EQ(takeClasses(entries.data(), count), (std::vector<std::string>{"Exact", "NoZero", "Prefix", "AsString"}));
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(RegistryHelpersTest, WithoutAValueEveryEntryCarryingThePropertyMatches) {
    addNamed("A", dataOf("x"));
    addService("NoName", "", pv::Dictionary());
    addNamed("B", pv::I32(5));
    addNamed("C", pv::Bool(true));

    std::array<Handle, 10> entries{};
    std::int32_t count = -1;
    // A null value asks only whether the property is there, so the data, the number and the
    // boolean count alike and the entry without a name is passed over.
    EXPECT_EQ(FindDevicesWithProp("IOService:name", nullptr, entries.data(), 10, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(takeClasses(entries.data(), count), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(RegistryHelpersTest, MoreMatchesThanRoomStoresTheFirstAndCountsAll) {
    for (int i = 0; i < 12; ++i) addNamed("Radio" + std::to_string(i), pv::String("radio"));
    // The array has two slots more than the capacity passed below, so that a write past the limit
    // lands in memory the test owns and shows up as a non-zero handle.
    std::array<Handle, 12> entries{};
    std::int32_t count = -1;
    EXPECT_EQ(FindDevicesWithProp("IOService:name", "radio", entries.data(), 10, &count), 0);
    EXPECT_EQ(count, 12);
    // Of the 12 matches 10 stay open, so the search itself released the two it had no room for,
    // and its iterator as well.
    EXPECT_EQ(sim->live().entries, 10u);
    EXPECT_EQ(sim->live().iterators, 0u);
    EXPECT_EQ(entries[10], 0u) << "stored past the capacity";
    // The number stored, 10, is passed here and not the count of 12; the last two slots hold no
    // handle.
    const auto classes = takeClasses(entries.data(), 10);
    EXPECT_EQ(classes.front(), "Radio0");
    EXPECT_EQ(classes.back(), "Radio9");
}

TEST_F(RegistryHelpersTest, SearchStringWithoutPlaneSearchesTheDeviceTreeForTheWholeName) {
    sim::EntryDescriptor root;
    root.id = "root";
    root.name = "device-tree";
    root.planes = {"IODeviceTree"};
    add(root);
    sim::EntryDescriptor node;
    node.className = "TreeNode";
    node.parent = "root";
    node.planes = {"IODeviceTree"};
    // The second property has a colon in its name, which makes it reachable only when the search
    // string names the plane as well.
    node.properties = pv::Dictionary({{"name", dataOf("y")}, {"a:b", dataOf("z")}});
    add(node);
    addNamed("ServiceNode", dataOf("y"));

    // Both nodes carry a "name", one in each plane, so the class that comes back shows which plane
    // was searched.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"name", {"TreeNode"}},
        {"IOService:name", {"ServiceNode"}},
        {"a:b", {}},                         // plane "a", which does not exist
        {"IODeviceTree:a:b", {"TreeNode"}},  // split at the first ':'
    };
    for (const auto& [search, expected] : cases) {
        std::array<Handle, 4> entries{};
        std::int32_t count = -1;
        const int status = FindDevicesWithProp(search, nullptr, entries.data(), 4, &count);
        if (expected.empty()) {
            EXPECT_NE(status, 0) << search;
            // A failed search has stored nothing, so there is nothing to release.
            continue;
        }
        EXPECT_EQ(status, 0) << search;
        ASSERT_EQ(count, static_cast<std::int32_t>(expected.size())) << search;
        EXPECT_EQ(takeClasses(entries.data(), count), expected) << search;
    }
}

TEST_F(RegistryHelpersTest, PropertyNameAndValueAreWesternEncoded) {
    addService("Cafe", "", pv::Dictionary({{"café", pv::String("crème")}}));
    std::array<Handle, 2> entries{};
    std::int32_t count = -1;
    // The search strings are in the Western encoding, where 0x8E is é and 0x8F is è, while the
    // registry holds UTF-8. The property name has to be converted before the registry is asked,
    // and the text found there before it is compared.
    EXPECT_EQ(FindDevicesWithProp("IOService:caf\x8E", "cr\x8Fme", entries.data(), 2, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(takeClasses(entries.data(), count), (std::vector<std::string>{"Cafe"}));
    // Accents are not folded: a plain "e" differs from 0x8F at the third byte. No match is still a
    // success, with a count of 0.
    EXPECT_EQ(FindDevicesWithProp("IOService:caf\x8E", "creme", entries.data(), 2, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(RegistryHelpersTest, EmptyPropertyIsSkippedAndTheWalkGoesOn) {
    // Values are compared over their own length, so one of zero bytes would agree with any search
    // text; empty ones have to be passed over, and the entry after them must still be found.
    addNamed("EmptyData", dataOf(""));
    addNamed("EmptyString", pv::String(""));
    addNamed("Bluetooth", dataOf(std::string_view("bluetooth\0", 10)));
    std::array<Handle, 4> entries{};
    std::int32_t count = -1;
    EXPECT_EQ(FindDevicesWithProp("IOService:name", "bluetooth", entries.data(), 4, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(takeClasses(entries.data(), count), (std::vector<std::string>{"Bluetooth"}));
}

TEST_F(RegistryHelpersTest, BadArgumentsAndOverlongSearchStringsAreRefused) {
    std::array<Handle, 2> entries{};
    // "IOService:" has 10 characters, and 117 more make 127, the longest search string accepted.
    // The 128-character one differs by a single letter, so the two sit on either side of the
    // limit.
    const std::string search127 = "IOService:" + std::string(117, 'p');
    const std::string search128 = search127 + "p";
    // Plane names have a limit of their own, 63 characters before the colon. Both strings stay
    // well under 127 in all, so only the plane limit can refuse one.
    const std::string plane63 = std::string(63, 'P') + ":name";
    const std::string plane64 = std::string(64, 'P') + ":name";
    struct Case {
        const char* search;
        Handle* entries;
        std::int32_t capacity;
        bool withCount;
        std::string message;
    };
    const Case cases[] = {
        {"IOService:name", entries.data(), 2, false, "Could not find devices with property."},
        {nullptr, entries.data(), 2, true, "Could not find devices with property."},
        {"IOService:name", nullptr, 2, true, "Could not find devices with property."},
        {"IOService:name", entries.data(), 0, true, "Could not find devices with property."},
        {"IOService:name", entries.data(), -1, true, "Could not find devices with property."},
        {search128.c_str(), entries.data(), 2, true, "Search string longer than 127 characters: " + search128},
        {plane64.c_str(), entries.data(), 2, true, "Plane name longer than 63 characters: " + std::string(64, 'P')},
    };
    for (const auto& c : cases) {
        log->lines.clear();
        // The count starts at a value no search would produce, so finding -7 afterwards shows that
        // a refused search did not write it.
        std::int32_t count = -7;
        EXPECT_EQ(FindDevicesWithProp(c.search, "x", c.entries, c.capacity, c.withCount ? &count : nullptr), 1)
            << c.message;
        EXPECT_EQ(count, -7);
        EXPECT_EQ(log->lines, DiagLines{error6(c.message)});
    }
    EXPECT_EQ(faults.calls, 0u) << "a refused search must not reach the registry";

    // At the limits the search runs.
    log->lines.clear();
    std::int32_t count = -7;
    EXPECT_EQ(FindDevicesWithProp(search127.c_str(), "x", entries.data(), 2, &count), 0);
    EXPECT_EQ(count, 0);
    // A status of 1 is what the helper gives for arguments it refuses itself. Anything else here
    // means that the name of 63 characters passed the length check and the registry was asked
    // about the plane.
    EXPECT_NE(FindDevicesWithProp(plane63.c_str(), "x", entries.data(), 2, &count), 1) << "unknown plane";
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(RegistryHelpersTest, FailingIteratorReturnsTheRegistryStatusAndLeavesTheCount) {
    addNamed("A", dataOf("a"));
    std::array<Handle, 2> entries{};
    std::int32_t count = -7;
    // A search starting with ':' names the empty plane, which the registry refuses.
    EXPECT_EQ(FindDevicesWithProp(":name", nullptr, entries.data(), 2, &count), platform::kErrorBadArgument);
    EXPECT_EQ(count, -7);

    // failAt picks a call by its number, so one more than the calls made so far hits the next one,
    // the first that this search makes. Its status must reach the caller unchanged.
    faults.failAt = faults.calls + 1;
    faults.status = platform::kErrorNoMemory;
    EXPECT_EQ(FindDevicesWithProp("IOService:name", nullptr, entries.data(), 2, &count), platform::kErrorNoMemory);
    EXPECT_EQ(count, -7);
    EXPECT_TRUE(log->lines.empty());
}

// Forwards to the simulated registry and lets a test act after a property copy.
class ObservedRegistry final : public platform::Registry {
public:
    // Holds the registry by reference and does not own it, so the wrapper may be used only while
    // the fixture's simulated registry lives.
    explicit ObservedRegistry(sim::SimRegistry& r) : r_(r) {}
    // Called with the running number of property copies, starting at 1; may be left empty.
    std::function<void(int copies)> afterCopy;

    pv::Value serviceMatching(std::string_view c) override { return r_.serviceMatching(c); }
    pv::Value serviceNameMatching(std::string_view n) override { return r_.serviceNameMatching(n); }
    Handle getMatchingService(const pv::Value& m) override { return r_.getMatchingService(m); }
    platform::Status getMatchingServices(const pv::Value& m, Handle& it) override {
        return r_.getMatchingServices(m, it);
    }
    platform::Status createIterator(std::string_view p, bool rec, Handle& it) override {
        return r_.createIterator(p, rec, it);
    }
    Handle iteratorNext(Handle it) override { return r_.iteratorNext(it); }
    bool iteratorIsValid(Handle it) override { return r_.iteratorIsValid(it); }
    void iteratorReset(Handle it) override {
        ++resets;
        r_.iteratorReset(it);
    }
    pv::Value copyProperty(Handle e, std::string_view k) override {
        auto v = r_.copyProperty(e, k);
        // The value has been read before the callback runs, so a change made there does not alter
        // what this call returns; the walk notices it only afterwards.
        if (afterCopy) afterCopy(++copies_);
        return v;
    }
    pv::Value searchProperty(Handle e, std::string_view p, std::string_view k, bool rec) override {
        return r_.searchProperty(e, p, k, rec);
    }
    std::string className(Handle e) override { return r_.className(e); }
    std::string nodeName(Handle e) override { return r_.nodeName(e); }
    platform::Status release(Handle o) override { return r_.release(o); }
    platform::Status open(Handle s, std::uint32_t t, Handle& c) override { return r_.open(s, t, c); }
    platform::Status close(Handle c) override { return r_.close(c); }
    platform::Status callStructMethod(Handle c, std::uint32_t s, std::span<const std::uint8_t> in, void* out,
                                      std::size_t* size) override {
        return r_.callStructMethod(c, s, in, out, size);
    }
    platform::Status callScalarMethod(Handle c, std::uint32_t s, std::span<const std::uint64_t> in, std::uint64_t* out,
                                      std::uint32_t* n) override {
        return r_.callScalarMethod(c, s, in, out, n);
    }
    platform::Status callMethod(Handle c, std::uint32_t s, std::span<const std::uint64_t> si,
                                std::span<const std::uint8_t> st, std::uint64_t* so, std::uint32_t* sn, void* out,
                                std::size_t* size) override {
        return r_.callMethod(c, s, si, st, so, sn, out, size);
    }
    // Counts how often a walk was started over, which the stored handles alone would not prove.
    int resets = 0;

private:
    sim::SimRegistry& r_;
    int copies_ = 0;
};

TEST_F(RegistryHelpersTest, RegistryChangingMidWalkRestartsTheWalkAndKeepsTheCount) {
    addNamed("A", pv::String("hit"));
    addNamed("B", pv::String("hit"));
    addNamed("C", pv::String("hit"));
    auto observed = std::make_shared<ObservedRegistry>(*sim);
    // The counter runs on after the restart, so the condition holds once only; were it to start
    // again at each reset, the walk would be disturbed every time.
    observed->afterCopy = [this](int copies) {
        if (copies == 2) sim->markChanged();
    };
    // Replaces the platform that SetUp installed. The entries stay in sim, so addNamed and the
    // check for leftover handles work as before.
    install(observed);

    std::array<Handle, 10> entries{};
    std::int32_t count = -1;
    EXPECT_EQ(FindDevicesWithProp("IOService:name", "hit", entries.data(), 10, &count), 0);
    EXPECT_EQ(observed->resets, 1);
    // A and B are stored before the change, then the walk starts again and finds A, B and C: 2 + 3
    // = 5. Callers must expect the same device twice after a restart, and each stored handle needs
    // its own release.
    ASSERT_EQ(count, 5);
    EXPECT_EQ(takeClasses(entries.data(), count), (std::vector<std::string>{"A", "B", "A", "B", "C"}));
}

// --- findDeviceWithName -----------------------------------------------------

TEST_F(RegistryHelpersTest, FindDeviceWithNameAnswersAndSaysSo) {
    addNamed("Bluetooth", dataOf(std::string_view("bluetooth\0", 10)));
    EXPECT_TRUE(findDeviceWithName("bluetooth"));
    EXPECT_FALSE(findDeviceWithName("wlan"));
    // Both answers are logged at debug level: finding no device is an ordinary result, not an
    // error.
    EXPECT_EQ(log->lines, (DiagLines{debug6("bluetooth found."), debug6("wlan not found.")}));
}

TEST_F(RegistryHelpersTest, FindDeviceWithNameReleasesOnlyWhatWasStored) {
    // Twelve matches make the search's count larger than the number of handles a caller with room
    // for ten gets, so releasing by the count would go past the stored ones.
    for (int i = 0; i < 12; ++i) addNamed("Radio" + std::to_string(i), pv::String("radio"));
    EXPECT_TRUE(findDeviceWithName("radio"));
    EXPECT_EQ(sim->live().total(), 0u);
    EXPECT_EQ(log->lines, DiagLines{debug6("radio found.")});
}

TEST_F(RegistryHelpersTest, FindDeviceWithNameIsSilentlyFalseWhenTheSearchFails) {
    addNamed("Bluetooth", pv::String("bluetooth"));
    // The device is there and would be found, so only the failed call can make the answer false.
    faults.failAt = faults.calls + 1;
    EXPECT_FALSE(findDeviceWithName("bluetooth"));
    EXPECT_EQ(faults.injected, 1u);
    // A device that is really absent would log "bluetooth not found."; an empty log is what sets a
    // failed search apart, as the return value is the same.
    EXPECT_TRUE(log->lines.empty());
}

}  // namespace
