// Significant-digit rounding: half up at the dropped digits, exact digit
// counting right below every power of ten, and no wrap-around at the top of
// the 64-bit range.
#include "nandinfo/health/round_sig.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using nandinfo::decimalDigits;
using nandinfo::kPowersOfTen;
using nandinfo::roundSig;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kTenToThe19 = 10000000000000000000ull;

TEST(RoundSig, RoundsHalfUpToTheRequestedDigits) {
    struct Case {
        std::uint64_t value;
        std::uint64_t digits;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0, 3, 0},
        {12345, 5, 12345},
        {12345, 7, 12345},
        {12345, 3, 12300},
        {12350, 3, 12400},
        {12349, 3, 12300},
        {1, 1, 1},
        {99, 1, 100},
        {7, 0, 10},
        {3, 0, 0},
        {55, 0, 100},
        {45, 0, 0},
        {5, 0, 10},
        {123456789, 8, 123456790},
        {kMax, kMax, kMax},
        // More than 18 digits to drop: only possible with 0 or 1 digits kept.
        {1000000000000000000ull, 0, 0},
        {kTenToThe19, 1, 0},
        {kMax, 1, 0},
        // Just below a power of ten, where a double log10 counts one digit
        // too many: 15 digits kept whole, 18 nines rounded to 10^18 rather
        // than dropped, 19 nines to 10^19 rather than 0.
        {999999999999999ull, 15, 999999999999999ull},
        {9999999999999999ull, 16, 9999999999999999ull},
        {999999999999999999ull, 0, 1000000000000000000ull},
        {999999999999999999ull, 18, 999999999999999999ull},
        {9999999999999999999ull, 1, kTenToThe19},
        // Rounding up would pass 2^64 - 1: the value is rounded down instead.
        {kMax, 4, 18440000000000000000ull},
        {kMax, 19, 18446744073709551610ull},
        {kMax, 3, 18400000000000000000ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundSig(c.value, c.digits), c.expected) << c.value << " to " << c.digits << " digits";
    }
}

TEST(RoundSig, DigitCountIsExactAroundEveryPowerOfTen) {
    EXPECT_EQ(decimalDigits(0), 1u);
    for (unsigned k = 1; k < kPowersOfTen.size(); ++k) {
        EXPECT_EQ(decimalDigits(kPowersOfTen[k] - 1), k) << "10^" << k << " - 1";
        EXPECT_EQ(decimalDigits(kPowersOfTen[k]), k + 1) << "10^" << k;
    }
    EXPECT_EQ(decimalDigits(kTenToThe19 - 1), 19u);
    EXPECT_EQ(decimalDigits(kTenToThe19), 20u);
    EXPECT_EQ(decimalDigits(kMax), 20u);
}

}  // namespace
