/*
 * Turns a raw health log page into figures by reading fixed offsets, and converts its Kelvin
 * temperature to Celsius in a separate step.
 */
#include "platform/host/nvme_health.hpp"

#include <limits>

namespace host {
namespace {

std::uint64_t load64(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint64_t v = 0;
    // The least significant byte comes first: 10 27 (hex) and six zeros give 0x2710 = 10000. The
    // cast must precede the shift, as an int cannot be shifted by 56 bits.
    for (std::size_t i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
    return v;
}

// A 128-bit counter, kept in 64 bits.
std::uint64_t load128(std::span<const std::uint8_t> b, std::size_t at) {
    if (load64(b, at + 8) != 0) return std::numeric_limits<std::uint64_t>::max();
    return load64(b, at);
}

}  // namespace

diag::Result<NvmeHealth> decodeNvmeHealthLog(std::span<const std::uint8_t> page) {
    // The exact size check is what lets the fixed offsets below go unchecked.
    if (page.size() != kNvmeHealthLogSize) {
        return diag::Status::described(diag::Reason::BadInput, {},
                                       "health log page of " + std::to_string(page.size()) + " bytes, expected 512");
    }
    NvmeHealth h;
    h.criticalWarning = page[0];
    // Bytes 36 01 (hex) give 0x0136 = 310 K, which kelvinToCelsius() turns into 37.
    h.compositeTemperatureKelvin = static_cast<std::uint16_t>(page[1] | page[2] << 8);
    h.availableSpare = page[3];
    h.availableSpareThreshold = page[4];
    h.percentageUsed = page[5];
    h.dataUnitsRead = load128(page, 32);
    h.dataUnitsWritten = load128(page, 48);
    h.hostReadCommands = load128(page, 64);
    h.hostWriteCommands = load128(page, 80);
    h.powerCycles = load128(page, 112);
    h.powerOnHours = load128(page, 128);
    h.unsafeShutdowns = load128(page, 144);
    h.mediaErrors = load128(page, 160);
    h.errorLogEntries = load128(page, 176);
    return h;
}

std::optional<std::int64_t> kelvinToCelsius(std::uint16_t kelvin) {
    if (kelvin == 0) return std::nullopt;
    return static_cast<std::int64_t>(kelvin) - 273;
}

}  // namespace host
