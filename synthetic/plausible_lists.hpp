// Validity, telemetry and defects lists of a healthy device, for the
// synthetic controller and tests: a few validity lists of small block counts,
// read-path counters that fall off from the first read stage to the last,
// bus records of low wear, and a handful of grown defects. The same seed
// always gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace nandinfo {

std::vector<std::uint8_t> plausibleValidityList(std::uint64_t seed);

// `buses` counter blocks and bus records; `listIndex` makes each of the
// controller's telemetry lists read differently.
std::vector<std::uint8_t> plausibleTelemetryList(std::uint64_t seed, std::uint32_t buses, std::uint32_t listIndex);

std::vector<std::uint8_t> plausibleDefectsList(std::uint64_t seed);

}  // namespace nandinfo
