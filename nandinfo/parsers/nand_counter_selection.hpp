// Which counter parser reads a bus's block: the chip id names the family, and
// for any chip but S3E and S4E the NAND maker's identifier picks the map.
#pragma once

#include <cstdint>
#include <string_view>

#include "nandinfo/parsers/vendor_nand_maps.hpp"
#include "nandinfo/parsers/vendor_nand_parsers.hpp"

namespace nandinfo {

// Manufacturer values (the leading byte is the JEDEC maker code: 0x45
// SanDisk, 0xAD SK hynix).
inline constexpr std::uint64_t kNandManufacturerSandisk = 0x4582603A5700;
inline constexpr std::uint64_t kNandManufacturerSandiskDE = 0x458260DE5700;
inline constexpr std::uint64_t kNandManufacturerHynix = 0xAD8252232100;

// The 48-bit manufacturer value of a "manufacturer-id" text: its first 4
// characters give the upper 16 bits, the next (at most 8) the lower 32, and
// the lowest 8 bits are cleared ("4582603a57ff" gives 0x4582603A5700).
std::uint64_t nandManufacturerValue(std::string_view manufacturerId);

struct NandCounterParserSelection {
    NandCounterParser parse;
    NandFamily family;
};

// Only the exact chip ids "S3E" and "S4E" name their families.
NandCounterParserSelection selectNandCounterParser(std::string_view chipId, std::uint64_t manufacturer);

}  // namespace nandinfo
