/*
 * Reduces a manufacturer-id text to a masked 48-bit number and, from the chip id and that number,
 * picks a counter parser and its family. Neither function keeps state; the selection compares the
 * number exactly, so it has to be in the masked form that the first function gives.
 */
#include "nandinfo/parsers/nand_counter_selection.hpp"

#include <algorithm>
#include <cstddef>

#include "nandinfo/parsers/hex_string.hpp"

namespace nandinfo {

std::uint64_t nandManufacturerValue(std::string_view manufacturerId) {
    const std::size_t length = manufacturerId.size();
    const std::uint32_t upper =
        hexStringToInt32(manufacturerId, static_cast<std::uint32_t>(std::min<std::size_t>(length, 4)));
    // Only 8 characters past the first 4 are ever read, so a longer text
    // cannot overflow the 32-bit length.
    const std::uint32_t lower = length > 4
                                    ? hexStringToInt32(manufacturerId.substr(4),
                                                       static_cast<std::uint32_t>(std::min<std::size_t>(length - 4, 8)))
                                    : 0;
    // Ids that differ only in their lowest byte become equal here, so a constant matched in the
    // switch below has to end in 00.
    return ((std::uint64_t{upper} << 32) | lower) & ~std::uint64_t{0xFF};
}

NandCounterParserSelection selectNandCounterParser(std::string_view chipId, std::uint64_t manufacturer) {
    if (chipId == "S3E") return {&parseCountersAlgoGeneric, NandFamily::S3E};
    if (chipId == "S4E") return {&parseCountersAlgoGenericS4, NandFamily::S4E};
    switch (manufacturer) {
        case kNandManufacturerSandisk:
        case kNandManufacturerSandiskDE: return {&parseCounters1xSandisk, NandFamily::Other};
        case kNandManufacturerHynix: return {&parseCounters1xHynix, NandFamily::Other};
        default: return {&parseCounters1y, NandFamily::Other};
    }
}

}  // namespace nandinfo
