/*
 * Maps a fixed set of legacy counter names to the roles under which createNANDInfoDictionary folds
 * them. One constant table feeds both public functions: lookups go through a hash index of row
 * positions built at compile time, while the name list walks the rows directly. CounterMeanings
 * dereferences the lookup's result for each listed name unchecked, so both must keep drawing on
 * the same table.
 */
#include "nandinfo/health/legacy_counter_roles.hpp"

#include <array>
#include <cstdint>
#include <span>

#include "nandinfo/util/static_hash.hpp"

namespace nandinfo {
namespace {

struct RoleRow {
    std::string_view name;
    LegacyCounterRole role;
};

// Only the first boot-block refresh counters and the first three MSP
// boot-block failure counters take part: those of the main boot blocks.
constexpr std::array<RoleRow, kLegacyCounterRoleCount> kRoles{{
    {"userPartitionStart", LegacyCounterRole::userPartitionStart},
    {"intermediatePartitionStart", LegacyCounterRole::intermediatePartitionStart},
    {"numBootBlockRefreshSuccess0", LegacyCounterRole::maintenanceRequest},
    {"numBootBlockRefreshFail0", LegacyCounterRole::maintenanceRequest},
    {"mspBootBlockReadFail0", LegacyCounterRole::failedRead},
    {"mspBootBlockReadFail1", LegacyCounterRole::failedRead},
    {"mspBootBlockReadFail2", LegacyCounterRole::failedRead},
    {"mspBootBlockProgFail0", LegacyCounterRole::failedProg},
    {"mspBootBlockProgFail1", LegacyCounterRole::failedProg},
    {"mspBootBlockProgFail2", LegacyCounterRole::failedProg},
    {"mspBootBlockEraseFail0", LegacyCounterRole::failedErase},
    {"mspBootBlockEraseFail1", LegacyCounterRole::failedErase},
    {"mspBootBlockEraseFail2", LegacyCounterRole::failedErase},
}};
// Missing initialisers would leave trailing rows with empty names, which this catches; surplus
// rows already fail to compile.
static_assert(!kRoles.back().name.empty(), "kLegacyCounterRoleCount counts more roles than the table has");

// The same open-addressing index as the generated tables use, laid out by the
// compiler.
template <std::size_t Slots, std::size_t N>
constexpr std::array<std::int16_t, Slots> hashIndex(const std::array<RoleRow, N>& rows) {
    std::array<std::int16_t, Slots> slots{};
    slots.fill(kEmptySlot);
    for (std::size_t i = 0; i < N; ++i) {
        // The mask replaces a modulo, so Slots must be a power of two: with 32 slots, a probe that
        // passes slot 31 wraps to 0.
        std::size_t slot = static_cast<std::size_t>(fnv1a64(rows[i].name)) & (Slots - 1);
        while (slots[slot] != kEmptySlot) slot = (slot + 1) & (Slots - 1);
        slots[slot] = static_cast<std::int16_t>(i);
    }
    return slots;
}

// 13 rows in 32 slots leave 19 empty; with more rows than slots, the probe in hashIndex would find
// no free slot and never end.
constexpr auto kRoleSlots = hashIndex<32>(kRoles);
static_assert(staticHashIndexes(std::span<const std::int16_t>(kRoleSlots), std::span<const RoleRow>(kRoles),
                                &RoleRow::name));

}  // namespace

std::optional<LegacyCounterRole> legacyCounterRole(std::string_view name) noexcept {
    const int position = findInStaticHash(std::span<const std::int16_t>(kRoleSlots), std::span<const RoleRow>(kRoles),
                                          name, &RoleRow::name);
    if (position < 0) return std::nullopt;
    // The index yields a row position, not a role: "mspBootBlockReadFail1" is row 5, which gives
    // failedRead.
    return kRoles[static_cast<std::size_t>(position)].role;
}

std::vector<std::string_view> legacyCounterRoleNames() {
    std::vector<std::string_view> names;
    names.reserve(kRoles.size());
    // The views refer to string literals, so they outlive the returned vector.
    for (const RoleRow& row : kRoles) names.push_back(row.name);
    return names;
}

}  // namespace nandinfo
