// Lookups with fallbacks, numbers made from raw memory of a numeric type code,
// and merging one dictionary into another entry by entry.
#include <cstdint>

#include "nandinfo/controller/dictionary_helpers.hpp"
#include "pv/format.hpp"
#include "support/sim_fixture.hpp"

namespace {

using namespace nandinfo;

using DictionaryHelpers = SimTest;

TEST_F(DictionaryHelpers, LookupsReturnTheStoredObjectOrTheirFallback) {
    const pv::Value number = pv::U64(5);
    const pv::Value text = pv::String("S4E");
    const pv::Value dict = pv::Dictionary({{"n", number}, {"s", text}});

    // Both helpers hand back the stored object whatever its type: the text lookup yields a number
    // here and the number lookup a text. A caller that needs a certain type has to check it.
    EXPECT_TRUE(GetStringFromDictionarySafe(dict, "n").sameObject(number));  // no type check
    EXPECT_TRUE(GetNumberFromDictionarySafe(dict, "s").sameObject(text));
    // The text fallback is the word "empty", not an empty string, and the number fallback is a
    // 32-bit zero, so a missing key looks the same as a key holding that value.
    EXPECT_EQ(GetStringFromDictionarySafe(dict, "missing"), pv::String("empty"));
    EXPECT_EQ(GetNumberFromDictionarySafe(dict, "missing"), pv::I32(0));
    // Not a dictionary at all: the fallbacks, never a crash.
    EXPECT_EQ(GetNumberFromDictionarySafe(pv::Value(), "n"), pv::I32(0));
}

TEST_F(DictionaryHelpers, NumbersKeepTheTypeOfTheirCode) {
    const std::int32_t i32 = -7;
    // This value needs its full 64 bits: it does not fit in 32, and a double would round it, so a
    // detour through either type would show up as a wrong number.
    const std::int64_t i64 = INT64_MIN + 3;
    const double f64 = 1.25;
    const pv::Value dict = pv::Dictionary();
    // The helper gets a bare address, so the code has to say how the bytes there are read;
    // variable and code must agree.
    setNumberValueForType(dict, "a", &i32, kNumberCodeInt32);
    setNumberValueForType(dict, "b", &i64, kNumberCodeInt64);
    setNumberValueForType(dict, "c", &f64, kNumberCodeFloat64);
    EXPECT_EQ(dict, pv::Dictionary({{"a", pv::I32(-7)}, {"b", pv::I64(INT64_MIN + 3)}, {"c", pv::F64(1.25)}}));

    // Replacing keeps the key's place.
    const std::int64_t replacement = 42;
    setNumberValueForType(dict, "a", &replacement, kNumberCodeInt64);
    EXPECT_EQ(dict.keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(dict.get("a"), pv::I64(42));

    const pv::Value array = pv::Array();
    appendNumberValueForType(array, &i32, kNumberCodeInt32);
    appendNumberValueForType(array, &f64, kNumberCodeFloat64);
    EXPECT_EQ(array, pv::Array({pv::I32(-7), pv::F64(1.25)}));
    EXPECT_TRUE(device.logs().lines().empty()) << describeLogs(device.logs());
}

TEST_F(DictionaryHelpers, UncreatableNumberStoresNothingAndLogsThePointer) {
    const std::int32_t value = 1;
    const pv::Value dict = pv::Dictionary({{"k", pv::I32(9)}});
    const pv::Value array = pv::Array();
    // The failed store must leave the old 9 under "k", neither removing the entry nor overwriting
    // it.
    setNumberValueForType(dict, "k", &value, static_cast<NumberTypeCode>(99));
    appendNumberValueForType(array, nullptr, kNumberCodeInt32);

    EXPECT_EQ(dict.get("k"), pv::I32(9));
    EXPECT_EQ(array.count(), 0u);
    EXPECT_LOG(device, "syslog", -1, "notice", pv::format("Failed to create PVNumber from value: %p", &value));
    // Here the code is valid and the address is null; glibc prints a null %p as (nil).
    EXPECT_LOG(device, "syslog", -1, "notice", "Failed to create PVNumber from value: (nil)");
}

TEST_F(DictionaryHelpers, CopyDictionaryMergesEveryEntryReplacingExistingKeys) {
    const pv::Value source = pv::Dictionary({{"x", pv::I32(1)}, {"y", pv::String("two")}});
    const pv::Value target = pv::Dictionary({{"y", pv::I32(0)}, {"z", pv::Bool(true)}});
    applyToEveryEntry(source, CopyDictionary, target);
    // "y" changes from the number 0 to the text "two", "z" has no counterpart in the source and
    // stays, and "x" is added.
    EXPECT_EQ(target, pv::Dictionary({{"y", pv::String("two")}, {"z", pv::Bool(true)}, {"x", pv::I32(1)}}));
    EXPECT_EQ(source.count(), 2u);
}

}  // namespace
