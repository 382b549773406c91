// The lists one structured log dump fetches, in order: the band statistics
// (validity list), three telemetry lists and the defects list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "nandinfo/controller/nand_exporter.hpp"
#include "nandinfo/logs/list_handlers.hpp"

namespace nandinfo {

struct SelectorFunction {
    SelectorGetter getSelectors;
    ListHandler handler;
    std::uint32_t listIndex;  // sent in bits 2..9 of the request flags
};

class SelectorFunctions {
public:
    static constexpr std::size_t kCapacity = 5;

    // False, with nothing added, when the table is full.
    bool add(const SelectorFunction& entry) noexcept;
    std::span<const SelectorFunction> entries() const noexcept { return {entries_.data(), count_}; }

private:
    std::array<SelectorFunction, kCapacity> entries_{};
    std::size_t count_ = 0;
};

// Fills `table` from the row's getters, writing one "... retrieval is not
// supported" line to standard error for each list the row does not offer.
// False after "Increase the size of the selectorFunctions Array" when the
// entries do not fit.
bool fillSelectorFunctions(const nand_exporter_t& row, SelectorFunctions& table);

// The request flags of a phase: bit 0 in the size phase, bit 1 when the dump's
// flag is true, the list index in bits 2..9.
std::uint32_t structuredLogRequestFlags(bool sizePhase, bool option, std::uint32_t listIndex) noexcept;

}  // namespace nandinfo
