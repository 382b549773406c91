// Rounding of a counter to a number of significant digits, so that a counter
// leaving the device through the whitelisted queries says how big it is
// without identifying the device by its exact figure.
#pragma once

#include <array>
#include <cstdint>

namespace nandinfo {

// Entry k holds 10^k.
inline constexpr std::array<std::uint64_t, 19> kPowersOfTen{
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
};

// The number of decimal digits of `value` (1 for 0), exact for every value.
unsigned decimalDigits(std::uint64_t value) noexcept;

// `value` rounded half up to `digits` significant digits: 12350 with 3 digits
// gives 12400, 7 with 0 digits gives 10, 3 with 0 digits gives 0. A value
// with at most `digits` digits comes back unchanged; one that would keep more
// than 18 digits' worth of zeros gives 0. A value whose rounding up would not
// fit 64 bits is rounded down instead.
std::uint64_t roundSig(std::uint64_t value, std::uint64_t digits) noexcept;

}  // namespace nandinfo
