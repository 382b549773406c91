// The eMMC card's own wear estimates, as the kernel shows them in
// /sys/block/mmcblkN/device: "life_time" holds two device life time estimates
// (type A and type B memory, each 0x01 for 0-10 % of the life used up to 0x0A
// for 90-100 % and 0x0B for past its life) and "pre_eol_info" the state of the
// reserved blocks (0x01 normal, 0x02 warning, 0x03 urgent).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace host {

enum class PreEolState { normal, warning, urgent };

struct EmmcLifeTime {
    std::optional<std::uint32_t> typeA;  // percent used, lower end of the step; none: not defined
    std::optional<std::uint32_t> typeB;
};

// "0x01 0x02\n" -> {0, 10}. BadInput, saying what is wrong, for text that is
// not two numbers.
diag::Result<EmmcLifeTime> parseEmmcLifeTime(std::string_view text);
// "0x01\n" -> normal. BadInput for anything else, 0x00 (not defined) included.
diag::Result<PreEolState> parsePreEolInfo(std::string_view text);

// Percent of the life used, from one estimate: 0x01 -> 0, 0x0A -> 90, 0x0B -> 100; none for 0x00.
std::optional<std::uint32_t> lifeTimePercent(std::uint32_t estimate);

}  // namespace host
