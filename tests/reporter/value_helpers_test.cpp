/*
 * Checks the small diag helpers that turn missing or NaN input into the null value, decide whether
 * a value can be a serial number, and strip null entries from a dictionary. The cases build pv
 * values in memory and call the helpers directly, so no device is installed. They depend on a none
 * value (default constructed) being distinct from the null value, and on handles that can share
 * one dictionary.
 */
#include "reporter/value_helpers.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ValueOrNull = pv::Value (*)(const pv::Value&);
// Cases that loop over this table pin a contract common to the three helpers, so one that starts
// to check the kind of its argument fails here.
const ValueOrNull kValueOrNull[] = {diag::stringOrNull, diag::numberOrNull, diag::dictionaryOrNull};

TEST(ValueOrNull, NoneBecomesTheNullValue) {
    for (ValueOrNull f : kValueOrNull) {
        const pv::Value result = f(pv::Value{});
        EXPECT_FALSE(result.isNone());
        EXPECT_TRUE(result.isNull());
    }
}

TEST(ValueOrNull, PresentValueIsReturnedAsTheSameObjectWhateverItsKind) {
    const pv::Value dictionary = pv::Dictionary({{"k", pv::I32(1)}});
    // The kinds are mixed on purpose: stringOrNull gets a number and numberOrNull a string, and
    // each must hand the value back unconverted.
    const std::vector<pv::Value> values = {pv::I32(5), pv::String("x"), pv::Null(), dictionary, pv::Bool(false)};
    for (ValueOrNull f : kValueOrNull) {
        for (const pv::Value& v : values) {
            EXPECT_TRUE(f(v).sameObject(v)) << v.describe();
        }
    }
    // Same object, not a copy: a change through the result is seen by the original.
    diag::dictionaryOrNull(dictionary).set("added", pv::I32(2));
    EXPECT_TRUE(dictionary.contains("added"));
    EXPECT_EQ(diag::numberOrNull(pv::I32(5)).numberType(), pv::NumberType::i32);
}

TEST(NumberOrNullForDouble, OnlyNaNBecomesNull) {
    EXPECT_TRUE(diag::numberOrNullForDouble(std::numeric_limits<double>::quiet_NaN()).isNull());

    const pv::Value inf = diag::numberOrNullForDouble(std::numeric_limits<double>::infinity());
    ASSERT_TRUE(inf.isNumber());
    EXPECT_TRUE(std::isinf(inf.asF64()) && inf.asF64() > 0);

    // Zero must come out as a number, not as something missing, and a whole value such as 0.0
    // still has type f64.
    for (double d : {0.0, -0.0, 1.5, -1e300}) {
        const pv::Value v = diag::numberOrNullForDouble(d);
        ASSERT_TRUE(v.isNumber()) << d;
        EXPECT_EQ(v.numberType(), pv::NumberType::f64);
        EXPECT_EQ(v.asF64(), d);
    }
}

TEST(IsValidSerialNumber, NeedsAStringOfMoreThanThreeUtf16Units) {
    struct Case {
        const char* label;
        pv::Value value;
        bool valid;
    };
    // Length counts UTF-16 units, not bytes or characters: three accented letters are 3 units and
    // fail, while two emoji are two surrogate pairs, 2 + 2 = 4 units, and pass.
    const Case cases[] = {
        {"empty", pv::String(""), false},
        {"three", pv::String("C07"), false},
        {"four", pv::String("C07X"), true},
        {"three accented letters, six bytes", pv::String("\xC3\xA9\xC3\xA9\xC3\xA9"), false},
        {"two emoji, four UTF-16 units", pv::String("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), true},
        {"none", pv::Value{}, false},
        {"null", pv::Null(), false},
        {"number", pv::I64(123456789), false},
        {"data", pv::Data(std::vector<std::uint8_t>{1, 2, 3, 4, 5}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(diag::isValidSerialNumber(c.value), c.valid) << c.label;
}

TEST(RemoveNullFromDictionary, RemovesEveryNullEntryInPlace) {
    // The neighbours a and b catch a removal that skips an entry after deleting one, and e shows
    // that an empty string is not null.
    const pv::Value dictionary = pv::Dictionary(
        {{"a", pv::Null()}, {"b", pv::Null()}, {"c", pv::I32(1)}, {"d", pv::Null()}, {"e", pv::String("")}});
    // A second handle on the same dictionary sees the removal.
    const pv::Value sameDictionary = dictionary;  // NOLINT(performance-unnecessary-copy-initialization)
    diag::removeNullFromDictionary(dictionary);
    EXPECT_EQ(sameDictionary.keys(), (std::vector<std::string>{"c", "e"}));
    EXPECT_EQ(sameDictionary.get("c"), pv::I32(1));

    const pv::Value empty = pv::Dictionary();
    diag::removeNullFromDictionary(empty);
    EXPECT_EQ(empty.count(), 0u);

    // Not a dictionary: nothing to do, and nothing breaks.
    diag::removeNullFromDictionary(pv::Value{});
    diag::removeNullFromDictionary(pv::Null());
}

}  // namespace
