/*
 * Fixes the behaviour of Value that callers rely on: none as distinct from null, containers shared
 * between handles until deepCopy, and number reads that convert instead of failing. The
 * conversion, UTF-16 length and describe tests run tables of inputs against exact results.
 * Equality is checked as deep, typed and bitwise for floating point, and the last test makes sure
 * that a container holding itself can still be described, copied and compared.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "pv/value.hpp"

namespace {

using pv::Value;

TEST(Value, NoneIsNotNull) {
    const Value none;
    const Value null = pv::Null();
    EXPECT_TRUE(none.isNone());
    EXPECT_FALSE(none.isNull());
    // kind() reports Null for none as well, so only isNone() and isNull() tell the two apart.
    EXPECT_EQ(none.kind(), pv::Kind::Null);
    EXPECT_FALSE(null.isNone());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(none == null);
    EXPECT_TRUE(none == Value());
    EXPECT_TRUE(null == pv::Null());
    EXPECT_EQ(null.describe(), "<null>");
    EXPECT_EQ(none.describe(), "(null)");
    // A null C string gives none, not an empty string.
    EXPECT_TRUE(pv::String(static_cast<const char*>(nullptr)).isNone());
}

TEST(Value, ContainersAreSharedBetweenHandles) {
    const Value inner = pv::Array({pv::I32(1)});
    const Value dict = pv::Dictionary({{"list", inner}});
    // Copies the handle, not the dictionary, so what is set through alias shows up in dict.
    Value alias = dict;
    alias.set("added", pv::Bool(true));
    // get() hands back a handle to the same array, so this append also reaches inner, whose count
    // becomes 2.
    dict.get("list").append(pv::I32(2));
    EXPECT_TRUE(dict.get("added").asBool());
    EXPECT_EQ(inner.count(), 2u);
    EXPECT_TRUE(alias.sameObject(dict));

    // The deep copy has its own list: the append below leaves inner at 2 elements.
    Value copy = dict.deepCopy();
    EXPECT_TRUE(copy == dict);
    copy.get("list").append(pv::I32(3));
    // Setting a key to none removes it, here from the copy alone.
    copy.set("added", Value());
    EXPECT_EQ(inner.count(), 2u);
    EXPECT_TRUE(dict.contains("added"));
    EXPECT_FALSE(copy == dict);
}

TEST(Value, ArrayMutators) {
    Value a = pv::Array({pv::I32(0), Value(), pv::I32(1), pv::I32(2)});
    ASSERT_EQ(a.count(), 3u);  // none is dropped
    a.append(Value());
    a.setAt(0, pv::String("zero"));
    a.setAt(1, Value());  // removes
    // Only two elements are left by now, so index 7 is past the end. Setting or removing there
    // does nothing, and the array is not padded.
    a.setAt(7, pv::I32(9));
    a.removeAt(9);
    EXPECT_EQ(a, pv::Array({pv::String("zero"), pv::I32(2)}));
    EXPECT_TRUE(a.at(2).isNone());
    a.removeAt(0);
    EXPECT_EQ(a, pv::Array({pv::I32(2)}));

    // Container operations on other kinds are harmless.
    Value n = pv::I32(1);
    // A number ignores the container mutators and reads as an empty container, so callers needn't
    // check the kind first.
    n.append(pv::I32(1));
    n.set("k", pv::I32(1));
    n.setAt(0, pv::I32(1));
    EXPECT_EQ(n.count(), 0u);
    EXPECT_TRUE(n.get("k").isNone());
    EXPECT_TRUE(n.elements().empty());
    EXPECT_TRUE(n.entries().empty());
}

// One value and what each integer accessor must return for it. The table below fills the fields by
// position, so their order matters.
struct Conversion {
    const char* name;
    Value value;
    std::int64_t i64;
    std::uint64_t u64;
    std::int32_t i32;
    std::uint32_t u32;
    std::int16_t i16;
    std::uint8_t u8;
    std::int8_t i8;
};

// Integers keep their low bits when narrowed, while floating point drops its fraction and then
// clamps to the target's range. NaN and anything that isn't a number read as 0.
TEST(Value, ReadingAsAnotherTypeConvertsLikeC) {
    constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
    constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
    constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
    constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
    constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // U8(200) read as i8 wraps to 200 - 256 = -56, whereas F64(300.5) read as i8 clamps to 127.
    // F64(-2.9) becomes -2 as a signed type and 0 as an unsigned one.
    const Conversion cases[] = {
        // name, value, i64, u64, i32, u32, i16, u8, i8
        {"i32 -1", pv::I32(-1), -1, u64max, -1, 0xFFFFFFFFu, -1, 255, -1},
        {"u32 low bits", pv::U32(0x12345678), 0x12345678, 0x12345678, 0x12345678, 0x12345678, 0x5678, 0x78, 0x78},
        {"u64 max", pv::U64(u64max), -1, u64max, -1, 0xFFFFFFFFu, -1, 255, -1},
        {"i64 min", pv::I64(i64min), i64min, 0x8000000000000000u, 0, 0, 0, 0, 0},
        {"u8 200", pv::U8(200), 200, 200, 200, 200, 200, 200, -56},
        {"f64 -2.9 truncates", pv::F64(-2.9), -2, 0, -2, 0, -2, 0, -2},
        {"f64 2.9 truncates", pv::F64(2.9), 2, 2, 2, 2, 2, 2, 2},
        {"f64 NaN", pv::F64(nan), 0, 0, 0, 0, 0, 0, 0},
        {"f64 1e300 clamps", pv::F64(1e300), i64max, u64max, i32max, 0xFFFFFFFFu, 32767, 255, 127},
        {"f64 -1e300 clamps", pv::F64(-1e300), i64min, 0, i32min, 0, -32768, 0, -128},
        {"f64 2^63 clamps", pv::F64(9223372036854775808.0), i64max, 9223372036854775808u, i32max, 0xFFFFFFFFu, 32767,
         255, 127},
        {"f64 300.5", pv::F64(300.5), 300, 300, 300, 300, 300, 255, 127},
        {"f32 3e9", pv::F32(3e9f), 3000000000, 3000000000, i32max, 3000000000u, 32767, 255, 127},
        {"f32 -inf", pv::F32(-std::numeric_limits<float>::infinity()), i64min, 0, i32min, 0, -32768, 0, -128},
        {"boolean is not a number", pv::Bool(true), 0, 0, 0, 0, 0, 0, 0},
        {"string is not a number", pv::String("12"), 0, 0, 0, 0, 0, 0, 0},
        {"none", Value(), 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asI64(), c.i64);
        EXPECT_EQ(c.value.asU64(), c.u64);
        EXPECT_EQ(c.value.asI32(), c.i32);
        EXPECT_EQ(c.value.asU32(), c.u32);
        EXPECT_EQ(c.value.asI16(), c.i16);
        EXPECT_EQ(c.value.asU8(), c.u8);
        EXPECT_EQ(c.value.asI8(), c.i8);
    }
    EXPECT_FALSE(pv::Bool(true).isNumber());
    EXPECT_EQ(pv::Bool(true).asF64(), 0.0);
}

TEST(Value, FloatingPointReadsAndNumberOfType) {
    EXPECT_EQ(pv::I64(std::numeric_limits<std::int64_t>::min()).asF64(), -9223372036854775808.0);
    // The largest 64-bit integer has no exact float; the nearest one is 2^64.
    EXPECT_EQ(pv::U64(std::numeric_limits<std::uint64_t>::max()).asF32(), 18446744073709551616.0f);
    // Unlike the integer reads, narrowing to float goes to infinity when the value is out of
    // range, not to the largest float.
    EXPECT_EQ(pv::F64(1e300).asF32(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(pv::F64(-1e300).asF32(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(pv::F64(std::numeric_limits<float>::max()).asF32(), std::numeric_limits<float>::max());
    EXPECT_EQ(pv::F32(0.1f).asF64(), static_cast<double>(0.1f));

    // The source type picks the rule: integers wrap, so 300 - 256 = 44 and 255 becomes -1, while
    // doubles truncate and clamp, so -1.5 gives 0 as u16.
    EXPECT_EQ(pv::NumberOfType(pv::NumberType::u8, std::int64_t{300}), pv::U8(44));
    EXPECT_EQ(pv::NumberOfType(pv::NumberType::i8, std::uint64_t{255}), pv::I8(-1));
    EXPECT_EQ(pv::NumberOfType(pv::NumberType::u16, -1.5), pv::U16(0));
    EXPECT_EQ(pv::NumberOfType(pv::NumberType::i32, 1e10), pv::I32(std::numeric_limits<std::int32_t>::max()));
    // 16777217 is 2^24 + 1, the first whole number a float can't hold, and it rounds to 16777216.
    EXPECT_EQ(pv::NumberOfType(pv::NumberType::f32, std::uint64_t{16777217}), pv::F32(16777216.0f));
    EXPECT_EQ(pv::NumberOfType(pv::NumberType::u64, 12.75).numberType(), pv::NumberType::u64);
    // A value that isn't a number also answers i32, so isNumber() has to be asked first.
    EXPECT_EQ(pv::String("x").numberType(), pv::NumberType::i32);
}

TEST(Value, NumberFromBytesReadsNativeMemory) {
    const std::uint8_t raw[] = {0xAA, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0xBB, 0xCC};
    std::uint16_t u16 = 0;
    // The expected number is read with memcpy from the same bytes, so the test holds in either
    // byte order. A little-endian machine gets 0x1234 here and 1.0f from offset 3.
    std::memcpy(&u16, raw + 1, 2);
    EXPECT_EQ(pv::NumberFromBytes(pv::NumberType::u16, raw + 1, 2), pv::U16(u16));  // unaligned
    float f = 0;
    std::memcpy(&f, raw + 3, 4);
    EXPECT_EQ(pv::NumberFromBytes(pv::NumberType::f32, raw + 3, 4), pv::F32(f));
    EXPECT_EQ(pv::NumberFromBytes(pv::NumberType::i8, raw, 1), pv::I8(static_cast<std::int8_t>(0xAA)));
    // The size must match the type exactly: 8 bytes for a u32 are refused just as 4 for a u64 are.
    EXPECT_TRUE(pv::NumberFromBytes(pv::NumberType::u32, raw, 8).isNone());
    EXPECT_TRUE(pv::NumberFromBytes(pv::NumberType::u64, raw, 4).isNone());
    EXPECT_TRUE(pv::NumberFromBytes(pv::NumberType::u8, nullptr, 1).isNone());
}

// Code points above U+FFFF count as two units, and each byte that isn't valid UTF-8 counts as one,
// so a cut sequence of two bytes has length 2.
TEST(Value, Utf16Length) {
    const struct {
        const char* text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},          // é
        {"\xE2\x82\xAC", 1},      // €
        {"\xF0\x9F\x98\x80", 2},  // U+1F600, a surrogate pair
        {"a\xF0\x9F\x98\x80z", 4},
        {"\xFF", 1},                  // not UTF-8 at all
        {"\xC3", 1},                  // cut short
        {"\xE2\x82", 2},              // cut short: two stray bytes
        {"\xC0\xAF", 2},              // overlong '/'
        {"\xED\xA0\x80", 3},          // encoded surrogate
        {"\xF4\x90\x80\x80", 4},      // above U+10FFFF
        {"\xF0\x9F\x98\x80\x80", 3},  // a stray continuation byte after a pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pv::String(c.text).utf16Length(), c.units);
    }
    EXPECT_EQ(pv::I32(5).utf16Length(), 0u);
}

// Differs from the JSON text in places: 1.0 is "1", booleans are 1 and 0, and a top-level string
// has no quotes or escapes. Inside a container, strings are quoted and booleans and null follow
// JSON.
TEST(Value, Describe) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    const struct {
        Value value;
        std::string text;
    } cases[] = {
        {pv::I8(-5), "-5"},
        {pv::U64(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {pv::I64(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {pv::F64(0.1), "0.1"},
        {pv::F32(0.1f), "0.1"},
        {pv::F64(1.0), "1"},
        {pv::F64(1e300), "1e+300"},
        {pv::F64(123456789.125), "123456789.125"},
        {pv::Bool(true), "1"},
        {pv::Bool(false), "0"},
        {pv::String("a\"b"), "a\"b"},
        {pv::Date(1797792202), "2026-12-20T18:43:22Z"},
        {pv::Data(bytes), "\"AQID\""},
        {pv::Dictionary({{"a", pv::Array({pv::I32(1), pv::String("x"), pv::Null()})}, {"b", pv::F64(2.5)}}),
         R"({"a":[1,"x",null],"b":2.5})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.describe(), c.text);
}

TEST(Value, EqualityIsDeepAndTyped) {
    EXPECT_FALSE(pv::I32(5) == pv::I64(5));
    EXPECT_FALSE(pv::F32(1) == pv::F64(1));
    EXPECT_TRUE(pv::U8(5) == pv::U8(5));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(pv::F64(nan) == pv::F64(nan));
    // Both are NaN, but the bits differ, and the bits decide.
    EXPECT_FALSE(pv::F64(nan) == pv::F64(std::bit_cast<double>(0x7FF0000000000001ull)));
    EXPECT_FALSE(pv::F64(0.0) == pv::F64(-0.0));  // compared bit for bit
    EXPECT_TRUE(pv::Date(nan) == pv::Date(nan));
    EXPECT_FALSE(pv::String("a") == pv::Data(std::vector<std::uint8_t>{'a'}));
    EXPECT_FALSE(pv::Bool(false) == pv::I32(0));

    const Value a =
        pv::Dictionary({{"x", pv::Array({pv::I32(1), pv::Dictionary({{"y", pv::Null()}})})}, {"z", pv::Bool(true)}});
    const Value b =
        pv::Dictionary({{"z", pv::Bool(true)}, {"x", pv::Array({pv::I32(1), pv::Dictionary({{"y", pv::Null()}})})}});
    EXPECT_TRUE(a == b);  // same mapping, other order
    // b is const, yet this changes what it holds: the handles returned by get() and at() share its
    // inner dictionary.
    b.get("x").at(1).set("y", pv::Bool(false));
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(pv::Array({pv::I32(1), pv::I32(2)}) == pv::Array({pv::I32(2), pv::I32(1)}));
}

TEST(Value, ContainerHoldingItselfIsCutOffNotOverflowed) {
    Value d = pv::Dictionary({{"n", pv::I32(1)}});
    d.set("self", d);
    const std::string text = d.describe();
    EXPECT_TRUE(text.starts_with(R"({"n":1,"self":{"n":1,"self":)"));
    // The text repeats the dictionary down to a fixed depth and puts null where it is cut off.
    EXPECT_NE(text.find("null"), std::string::npos);
    const Value copy = d.deepCopy();
    EXPECT_FALSE(copy.get("self").sameObject(d));
    EXPECT_FALSE(d == copy);  // equal down to the cut, then not
    d.remove("self");         // break the cycle so the object is freed
    EXPECT_EQ(d.count(), 1u);
}

}  // namespace
