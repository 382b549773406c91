// The one-word verdict on the flash storage that people and scripts read
// first, judged from the health figures of a health summary (any audience).
// The rule lives here alone; the text output, the JSON envelope, the HTML
// report, the exit status, README.md and the nandinfo(1) page all show it:
//
//   verdict  when                                              exit status
//   failing  any end-to-end error (data was corrupted on its        4
//            way through the controller), or spare blocks
//            below 10 % (where the audience reports them)
//   worn     percent used 80 or more (a drive past its rated        3
//            endurance with its spare intact is worn, not
//            failing), more than 50 grown bad blocks, or 10 or
//            more host read errors (uncorrectable reads)
//   good     otherwise                                              0
//   unknown  the summary holds none of the figures: the             5
//            controller is missing or could not be read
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

inline constexpr std::uint64_t kWornPercentUsed = 80;      // this much or more
inline constexpr std::uint64_t kWornGrownBadBlocks = 50;   // more than this
inline constexpr std::uint64_t kWornHostReadErrors = 10;   // this many or more
inline constexpr std::uint64_t kFailingSparePercent = 10;  // below this

// The figures as counts: a negative or non-integral number reads as the
// nearest count at least 0; a value that is not a number is missing.
struct HealthFigures {
    std::optional<std::uint64_t> percentUsed;     // MaxPercentageNANDUsed
    std::optional<std::uint64_t> grownBadBlocks;  // NumGrownBadBlocks
    std::optional<std::uint64_t> endToEndErrors;  // MaxE2EErrors
    std::optional<std::uint64_t> hostReadErrors;  // HostReadErrors
    std::optional<std::uint64_t> sparePercent;    // SpareAvailablePercent (lab audience only)
};

// Reads the figures from a health summary dictionary; none or anything else
// gives no figures.
HealthFigures healthFigures(const pv::Value& summary);

HealthVerdict judgeHealth(const HealthFigures& figures) noexcept;

// "good", "worn", "failing", "unknown".
std::string_view verdictName(HealthVerdict verdict) noexcept;

// The exit status that says the verdict (exit_codes.hpp).
int verdictExitCode(HealthVerdict verdict) noexcept;

// The figures as the JSON envelope carries them: {"percent_used",
// "grown_bad_blocks", "end_to_end_errors", "host_read_errors"}, each a count
// or null when missing, plus "spare_available_percent" when the summary
// reports it.
pv::Value healthFiguresValue(const HealthFigures& figures);

// "Flash health: good (percent used 3, grown bad blocks 0, end-to-end errors
// 0, host read errors 0)": the verdict and the figures present, in that order;
// "Flash health: unknown (no health figures)" when there are none.
std::string healthVerdictLine(const HealthFigures& figures);
std::string healthVerdictLine(const pv::Value& summary);

}  // namespace tools
