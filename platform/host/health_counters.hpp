// The drive's standard health data written as the counter buffer that the
// storage library's statistics command reads, so that the library's health
// summary needs nothing of its own for the host. Only keys of the storage
// library's FTL key table are written (their IDs are checked against that
// table by the tests); docs/host.md lists the mapping.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/emmc_health.hpp"
#include "platform/host/nvme_health.hpp"

namespace host {

// FTL key IDs the host writes, by the table's name.
namespace ftl_key {
inline constexpr std::uint32_t hostWrites = 4;
inline constexpr std::uint32_t hostReads = 7;
inline constexpr std::uint32_t uncleanBoots = 11;
inline constexpr std::uint32_t powerOnHours = 34;
inline constexpr std::uint32_t smartCritWarnings = 36;
inline constexpr std::uint32_t TempSensorMax = 184;
inline constexpr std::uint32_t ueccReads = 414;
inline constexpr std::uint32_t slcPercentUsed = 430;
inline constexpr std::uint32_t percentUsed = 431;
inline constexpr std::uint32_t spareAvailablePercent = 532;
}  // namespace ftl_key

std::vector<std::uint8_t> encodeNvmeHealth(const NvmeHealth& health);

struct EmmcHealth {
    EmmcLifeTime lifeTime;
    std::optional<PreEolState> preEol;
};
std::vector<std::uint8_t> encodeEmmcHealth(const EmmcHealth& health);

}  // namespace host
