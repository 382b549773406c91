// Counter values of a healthy device some way into its life, for the
// synthetic controller, fuzz seeds, benchmarks and tests. The figures of one
// seed agree with each other: host writes never exceed NAND writes, bad blocks
// and error counts stay small, wear is low, histograms fall off with their
// index, temperatures lie between 25 and 60, versions are small integers. The
// same seed always gives the same values.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "nandinfo/parsers/ftl_keys.hpp"
#include "nandinfo/parsers/msp_keys.hpp"

namespace nandinfo {

std::uint64_t plausibleFTLValue(const StatsBufferKey& key, std::uint32_t index, std::uint64_t seed);
// All of a key's values at once (its configured count), into `out`: what
// plausibleFTLValue gives for each index, drawn with less work per element.
void plausibleFTLValues(const StatsBufferKey& key, std::uint64_t seed, std::vector<std::uint64_t>& out);

// Use a different seed per MSP for figures that differ between MSPs.
std::uint32_t plausibleMSPValue(const MSPStatsKey& key, std::uint32_t index, std::uint64_t seed);

// Every FTL key with its configured count, then the end marker.
std::vector<std::uint8_t> plausibleFTLBuffer(std::uint64_t seed);
// plausibleFTLBuffer(seed) byte for byte, made by the compiler, for the
// synthetic controller's default seed (1); empty for any other seed.
std::span<const std::uint8_t> precomputedFTLBuffer(std::uint64_t seed) noexcept;

// Every MSP key with its configured count, then the end marker.
std::vector<std::uint8_t> plausibleMSPBuffer(std::uint64_t seed);

}  // namespace nandinfo
