// Decoder of a display's EDID: the 128-byte base block and any CEA-861
// extension blocks after it. The bytes come from the display over the cable,
// so nothing in them is trusted: every block's checksum is checked, every
// offset and length is checked against the block, and counts in the data only
// ever shrink what is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/result.hpp"

namespace host {

// The largest EDID the host platform reads (256 blocks of 128 bytes).
inline constexpr std::size_t kMaxEdidSize = 32 * 1024;
inline constexpr std::size_t kEdidBlockSize = 128;

struct EdidMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;  // lines of the whole frame (both fields when interlaced)
    double framePeriod = 0.0;  // seconds per frame (per field when interlaced)
    bool interlaced = false;
};

struct EdidInfo {
    std::uint16_t productID = 0;                     // little-endian product code
    std::string manufacturerPNPID;                   // three capital letters
    std::uint32_t serial = 0;                        // the base block's serial number field
    std::optional<std::string> monitorName;          // display descriptor 0xFC
    std::optional<std::uint32_t> weekOfManufacture;  // 1..54; none when not given
    std::optional<std::uint32_t> yearOfManufacture;  // none when the block holds a model year
    std::optional<std::uint32_t> modelYear;
    std::optional<std::uint16_t> physicalAddress;  // CEC address A.B.C.D, A in the top nibble
    std::optional<EdidMode> preferredMode;         // the first detailed timing
    std::uint32_t extensionBlocks = 0;             // extension blocks decoded
};

struct DecodedEdid {
    EdidInfo info;
    std::optional<std::string> warning;  // an extension block that was left out; none when none was
};

// The base block's and the sound extension blocks' fields, or BadInput saying
// what is wrong with the base block.
diag::Result<DecodedEdid> decodeEdid(std::span<const std::uint8_t> bytes);

// "1.0.0.0" for 0x1000.
std::string physicalAddressText(std::uint16_t address);

}  // namespace host
