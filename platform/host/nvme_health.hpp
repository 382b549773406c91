// Decoder of the NVMe SMART / Health Information log page (log 02h): exactly
// 512 bytes, little-endian, 128-bit counters. A counter too large for 64 bits
// reads as the largest 64-bit value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/result.hpp"

namespace host {

inline constexpr std::size_t kNvmeHealthLogSize = 512;

struct NvmeHealth {
    std::uint8_t criticalWarning = 0;
    std::uint16_t compositeTemperatureKelvin = 0;  // 0: not reported
    std::uint8_t availableSpare = 0;               // percent
    std::uint8_t availableSpareThreshold = 0;      // percent
    std::uint8_t percentageUsed = 0;               // may exceed 100
    std::uint64_t dataUnitsRead = 0;               // units of 1000 blocks of 512 bytes
    std::uint64_t dataUnitsWritten = 0;
    std::uint64_t hostReadCommands = 0;
    std::uint64_t hostWriteCommands = 0;
    std::uint64_t powerCycles = 0;
    std::uint64_t powerOnHours = 0;
    std::uint64_t unsafeShutdowns = 0;
    std::uint64_t mediaErrors = 0;  // media and data integrity errors
    std::uint64_t errorLogEntries = 0;
};

// The page's figures; BadInput, saying so, for a page that is not 512 bytes.

diag::Result<NvmeHealth> decodeNvmeHealthLog(std::span<const std::uint8_t> page);

// Whole degrees Celsius of a Kelvin reading; none for 0 (not reported).
std::optional<std::int64_t> kelvinToCelsius(std::uint16_t kelvin);

}  // namespace host
