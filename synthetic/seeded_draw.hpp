// The draws behind the plausible counters and lists: a seed goes through
// splitmix64 (cheap, well spread, and the same everywhere), and a number in a
// range is taken from the mixed value. One definition, so that values and
// lists of one seed stay drawn the same way.
#pragma once

#include <cstdint>

namespace nandinfo::seeded {

constexpr std::uint64_t mix(std::uint64_t x) noexcept {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A number in [lo, hi] drawn from `r`; lo <= hi.
constexpr std::uint64_t within(std::uint64_t r, std::uint64_t lo, std::uint64_t hi) noexcept {
    return lo + r % (hi - lo + 1);
}

}  // namespace nandinfo::seeded
