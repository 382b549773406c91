// The one-word verdict on the flash storage that people read first, judged
// from the four health figures of a health summary (any audience). The rule
// lives here alone; the text output, the HTML report and README.md all show
// this rule:
//
//   failing  percent used >= 100, or any end-to-end error (data was corrupted
//            on its way through the controller)
//   worn     percent used >= 80, or more than 50 grown bad blocks, or 10 or
//            more host read errors (uncorrectable reads)
//   good     otherwise
//   unknown  the summary holds none of the four figures
//
// An isolated uncorrectable read over years of use happens on healthy flash,
// so a single host read error does not make the flash worn. A figure that is
// missing does not count; the others still decide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace tools {

enum class HealthVerdict { unknown, good, worn, failing };

inline constexpr std::uint64_t kFailingPercentUsed = 100;
inline constexpr std::uint64_t kWornPercentUsed = 80;
inline constexpr std::uint64_t kWornGrownBadBlocks = 50;   // more than this
inline constexpr std::uint64_t kWornHostReadErrors = 10;   // this many or more

// The figures as counts: a negative or non-integral number reads as the
// nearest count at least 0; a value that is not a number is missing.
struct HealthFigures {
    std::optional<std::uint64_t> percentUsed;     // MaxPercentageNANDUsed
    std::optional<std::uint64_t> grownBadBlocks;  // NumGrownBadBlocks
    std::optional<std::uint64_t> endToEndErrors;  // MaxE2EErrors
    std::optional<std::uint64_t> hostReadErrors;  // HostReadErrors
};

// Reads the figures from a health summary dictionary; none or anything else
// gives no figures.
HealthFigures healthFigures(const pv::Value& summary);

HealthVerdict judgeHealth(const HealthFigures& figures) noexcept;

// "good", "worn", "failing", "unknown".
std::string_view verdictName(HealthVerdict verdict) noexcept;

// "Flash health: good (percent used 3, grown bad blocks 0, end-to-end errors
// 0, host read errors 0)": the verdict and the figures present, in that order;
// "Flash health: unknown (no health figures)" when there are none.
std::string healthVerdictLine(const HealthFigures& figures);
std::string healthVerdictLine(const pv::Value& summary);

}  // namespace tools
