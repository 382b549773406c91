// The legacy counters that the NAND info dictionary does not export one by
// one but folds into figures of its own: the two partition starts and the
// boot-block maintenance counters.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace nandinfo {

enum class LegacyCounterRole {
    userPartitionStart,
    intermediatePartitionStart,
    maintenanceRequest,  // added to the maintenance-request total
    failedRead,          // counted once when non-zero
    failedProg,
    failedErase,
};

// How many names have a role.
inline constexpr std::size_t kLegacyCounterRoleCount = 13;

// The role of a legacy counter name (runs with their index and no "_"), or
// none for every counter that goes through the keyMap instead.
std::optional<LegacyCounterRole> legacyCounterRole(std::string_view name) noexcept;
// Every name that has a role, in table order.
std::vector<std::string_view> legacyCounterRoleNames();

}  // namespace nandinfo
