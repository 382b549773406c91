#include "nandinfo/health/round_sig.hpp"

#include <limits>

namespace nandinfo {
namespace {

inline constexpr std::uint64_t kTenToThe19 = kPowersOfTen[18] * 10;

}  // namespace

// Counted against the power-of-ten table rather than through a double log10:
// a double cannot tell 999999999999999 from 10^15, so it would count one digit
// too many just below every power of ten from 10^15 on.
unsigned decimalDigits(std::uint64_t value) noexcept {
    unsigned digits = 1;
    while (digits < kPowersOfTen.size() && value >= kPowersOfTen[digits]) ++digits;
    if (digits == kPowersOfTen.size() && value >= kTenToThe19) ++digits;
    return digits;
}

std::uint64_t roundSig(std::uint64_t value, std::uint64_t digits) noexcept {
    if (value == 0) return 0;
    const std::uint64_t valueDigits = decimalDigits(value);
    if (valueDigits <= digits) return value;
    const std::uint64_t dropped = valueDigits - digits;
    if (dropped >= kPowersOfTen.size()) return 0;
    const std::uint64_t power = kPowersOfTen[dropped];
    std::uint64_t quotient = value / power;
    const std::uint64_t remainder = value - quotient * power;
    // Near the top of the range the rounded-up value may not exist in 64 bits;
    // the value rounded down keeps the same significant digits and is the
    // nearest one that does.
    if (remainder >= power / 2 && quotient < std::numeric_limits<std::uint64_t>::max() / power) ++quotient;
    return quotient * power;
}

}  // namespace nandinfo
