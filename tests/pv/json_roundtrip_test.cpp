/*
 * Writes values as typed JSON, reads them back and demands the same value, down to the bits of
 * floating-point numbers. A fixed list of awkward values is run through several indent settings,
 * and random bit patterns widen the search for numbers. Dictionary order is checked on its own.
 * Dates get a separate random test that goes through formatIsoDate and parseIsoDate directly,
 * without JSON around them.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "pv/json.hpp"

namespace {

using pv::Value;

// Builds a float from its bit pattern, which is the way to get a NaN with a chosen sign and
// payload; a numeric conversion would not keep the bits.
float f32Bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
double f64Bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Collects the edges of each type together with values that are easily confused: signed zeros,
// NaNs with differing bits, dates on both sides of the ISO year range, and dictionaries whose
// names look like type tags. A new kind of value added here is covered by the typed round trip at
// once.
std::vector<Value> trickyValues() {
    using F = std::numeric_limits<float>;
    using D = std::numeric_limits<double>;
    // Holds each byte value once. Since 256 is one more than a multiple of 3, the base64 text also
    // ends in an incomplete group.
    std::vector<std::uint8_t> allBytes(256);
    for (std::size_t i = 0; i < allBytes.size(); ++i) allBytes[i] = static_cast<std::uint8_t>(i);
    return {
        pv::U64(std::numeric_limits<std::uint64_t>::max()),
        pv::I64(std::numeric_limits<std::int64_t>::min()),
        pv::I64(std::numeric_limits<std::int64_t>::max()),
        pv::I8(-128),
        pv::U8(255),
        pv::I16(-32768),
        pv::U16(65535),
        pv::I32(-2147483647 - 1),
        pv::U32(4294967295u),
        pv::F32(0.1f),
        pv::F32(F::denorm_min()),
        pv::F32(F::min()),
        pv::F32(F::max()),
        pv::F32(-0.0f),
        pv::F32(16777217.0f),
        pv::F32(1e-40f),
        pv::F32(F::infinity()),
        pv::F32(-F::infinity()),
        pv::F32(F::quiet_NaN()),
        pv::F32(f32Bits(0x7FA00001)),  // signalling NaN with a payload
        pv::F32(f32Bits(0xFFC00000)),  // negative quiet NaN
        pv::F64(0.1),
        pv::F64(D::denorm_min()),
        pv::F64(D::max()),
        pv::F64(-0.0),
        pv::F64(1e300),
        pv::F64(123456789012345680.0),
        pv::F64(static_cast<double>(0.1f)),
        pv::F64(D::infinity()),
        pv::F64(-D::infinity()),
        pv::F64(D::quiet_NaN()),
        pv::F64(f64Bits(0x7FF0000000000001)),
        pv::F64(f64Bits(0xFFF8000000000000)),
        pv::Data(std::vector<std::uint8_t>{}),
        pv::Data(allBytes),
        pv::Data(std::vector<std::uint8_t>{0}),
        pv::Date(0),
        pv::Date(1797792202),
        pv::Date(1797792202.123),
        pv::Date(1797792202.999999),
        pv::Date(-0.5),
        pv::Date(-1e-9),
        pv::Date(-86400.75),
        pv::Date(-62135596800.0),
        pv::Date(253402300799.999),
        pv::Date(0.1),
        pv::Date(D::denorm_min()),
        pv::Date(-0.0),
        pv::Date(1e15),
        pv::Date(-1e20),
        pv::Date(253402300800.0),
        pv::Date(-62135596800.5),
        pv::Date(D::quiet_NaN()),
        pv::Date(D::infinity()),
        pv::String(""),
        pv::String("tab\tquote\"back\\slash\x01\x1f\x7f \xC3\xA9 \xF0\x9F\x98\x80 /"),
        pv::Null(),
        pv::Bool(true),
        pv::Bool(false),
        pv::Array(),
        pv::Dictionary(),
        pv::Dictionary({{"list", pv::Array({pv::I8(1), pv::Dictionary({{"u", pv::U16(2)}}), pv::Array()})},
                        {"date", pv::Date(1.5)},
                        {"null", pv::Null()}}),
        pv::Dictionary({{"$i32", pv::String("not a number")}}),  // would be misread without $dict
        pv::Dictionary({{"$dict", pv::I32(1)}}),
        pv::Array({pv::Dictionary({{"$x", pv::Dictionary({{"$y", pv::I32(1)}})}})}),
        pv::Dictionary({{"$a", pv::I32(1)}, {"$b", pv::I32(2)}}),  // two members: an ordinary object
        pv::Dictionary({{"a/b~c", pv::U8(1)}}),
    };
}

TEST(JsonRoundTrip, TypedFormIsExact) {
    for (const int indent : {-1, 0, 2}) {
        for (const Value& v : trickyValues()) {
            const std::string text = pv::toJson(v, {pv::JsonForm::typed, indent});
            SCOPED_TRACE(text);
            const diag::Result<pv::Value> r = pv::fromJson(text);
            // Has to stop the test on failure, as the lines below use the value of the result.
            ASSERT_TRUE(r.ok()) << r.status().message();
            EXPECT_TRUE(r.value() == v);  // == compares types and bits
            // Writing the value that was read must give the identical text, so repeated saving and
            // loading causes no drift.
            EXPECT_EQ(pv::toJson(r.value(), {pv::JsonForm::typed, indent}), text);
        }
    }
}

TEST(JsonRoundTrip, DictionaryOrderSurvives) {
    // The names are in neither ascending nor descending order, so sorting them on the way would be
    // noticed.
    const Value d = pv::Dictionary({{"z", pv::I32(1)}, {"a", pv::I32(2)}, {"m", pv::I32(3)}});
    const diag::Result<pv::Value> r = pv::fromJson(pv::toJson(d, {pv::JsonForm::typed}));
    ASSERT_TRUE(r.ok()) << r.status().message();
    EXPECT_EQ(r.value().keys(), (std::vector<std::string>{"z", "a", "m"}));
}

TEST(JsonRoundTrip, RandomBitPatterns) {
    // The fixed seed gives the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 rng(20261220);
    for (int i = 0; i < 20000; ++i) {
        // Raw bits reach NaNs, infinities and subnormals, which a uniform range of numbers would
        // hardly hit. About 1 double in 2048 has the exponent of a NaN or infinity, some 10 in
        // 20000 rounds; for floats it is 1 in 256, some 78.
        const std::uint64_t bits = rng();
        const Value values[] = {pv::F64(f64Bits(bits)), pv::F32(f32Bits(static_cast<std::uint32_t>(bits))),
                                pv::U64(bits), pv::I64(static_cast<std::int64_t>(bits))};
        for (const Value& v : values) {
            const std::string text = pv::toJson(v, {pv::JsonForm::typed});
            const diag::Result<pv::Value> r = pv::fromJson(text);
            // The && keeps value() from being called on a failed result, and ASSERT ends the run
            // at the first mismatch instead of reporting thousands.
            ASSERT_TRUE(r.ok() && r.value() == v) << text << " " << r.status().message();
        }
    }
}

// Dates anywhere in years 0001..9999, with every kind of fraction, must come
// back as the very same double.
TEST(JsonRoundTrip, RandomDatesAreBitExact) {
    std::mt19937_64 rng(1797792202);
    std::uniform_real_distribution<double> wide(-62135596800.0, 253402300800.0);
    std::uniform_real_distribution<double> near(-5e6, 5e6);
    std::uniform_int_distribution<int> scale(-30, 0);
    for (int i = 0; i < 20000; ++i) {
        // Takes turns among three ranges. Near year 9999 a double moves in steps of 2^-15 seconds,
        // so fractions are short; within 5e6 seconds of 1970, about 58 days, they are longer; and
        // scaling by down to 2^-30 gives tiny values with the longest fractions.
        double s = i % 3 == 0 ? wide(rng) : i % 3 == 1 ? near(rng) : near(rng) * std::ldexp(1.0, scale(rng));
        const std::string iso = pv::formatIsoDate(s);
        double back = 0;
        ASSERT_TRUE(pv::parseIsoDate(iso, back)) << iso;
        // Compares bits because == would treat 0.0 and -0.0 as equal.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(s)) << iso;
        // The parser also accepts offsets, so a successful round trip alone would not prove that
        // the text was written in UTC.
        ASSERT_TRUE(iso.ends_with('Z')) << iso;
    }
}

}  // namespace
