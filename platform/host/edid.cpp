/*
 * Decodes a display's EDID into its identity, dates, preferred timing, name and HDMI physical
 * address. decodeEdid checks size, header and checksum before decodeBase reads the base block at
 * fixed offsets, then passes CEA extension blocks to decodeCea, which adds to the same EdidInfo. A
 * fault in the base block refuses the whole input, whereas a bad extension only sets a warning.
 * Where a name or address occurs more than once, the first one found is kept.
 */
#include "platform/host/edid.hpp"

#include <array>
#include <cstdio>

namespace host {
namespace {

constexpr std::array<std::uint8_t, 8> kHeader{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// Four descriptors of 18 bytes from byte 54 end at byte 126, where the extension count stands.
constexpr std::size_t kDescriptorOffset = 54;
constexpr std::size_t kDescriptorSize = 18;
constexpr std::size_t kDescriptorCount = 4;
constexpr std::uint8_t kCeaExtensionTag = 0x02;
constexpr std::uint8_t kMonitorNameTag = 0xFC;
constexpr unsigned kVendorDataBlock = 3;
// Stored low byte first, so it appears in a block as 03 0C 00.
constexpr std::uint32_t kHdmiOui = 0x000C03;

// The bytes of a valid block, its checksum byte included, add up to a multiple of 256.
bool checksumHolds(std::span<const std::uint8_t> block) {
    unsigned sum = 0;
    for (std::uint8_t b : block) sum += b;
    return (sum & 0xFFu) == 0;
}

// A descriptor's text: up to 13 characters, ended by a line feed, padded with
// blanks. Anything outside printable ASCII ends the text too.
std::string descriptorText(std::span<const std::uint8_t> descriptor) {
    std::string text;
    // The text starts after the five leading bytes, which leaves 13 of the 18.
    for (std::size_t i = 5; i < descriptor.size(); ++i) {
        const std::uint8_t c = descriptor[i];
        if (c < 0x20 || c > 0x7E) break;  // the line feed among them
        text.push_back(static_cast<char>(c));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::optional<EdidMode> detailedTiming(std::span<const std::uint8_t> d) {
    const std::uint32_t pixelClock10kHz = d[0] | static_cast<std::uint32_t>(d[1]) << 8;
    if (pixelClock10kHz == 0) return std::nullopt;  // a display descriptor, not a timing
    // Each size has its low eight bits in one byte and its high four in a byte shared with its
    // blanking. With d[2] = 0x80, d[3] = 0x18 and d[4] = 0x71, the active width is 0x780 = 1920
    // and the blanking 0x118 = 280.
    const std::uint32_t hActive = d[2] | static_cast<std::uint32_t>(d[4] >> 4) << 8;
    const std::uint32_t hBlank = d[3] | static_cast<std::uint32_t>(d[4] & 0x0F) << 8;
    const std::uint32_t vActive = d[5] | static_cast<std::uint32_t>(d[7] >> 4) << 8;
    const std::uint32_t vBlank = d[6] | static_cast<std::uint32_t>(d[7] & 0x0F) << 8;
    if (hActive == 0 || vActive == 0) return std::nullopt;
    EdidMode mode;
    mode.interlaced = (d[17] & 0x80) != 0;
    mode.width = hActive;
    // An interlaced timing gives the lines of one field, so 540 becomes a height of 1080. The
    // period below is computed from the undoubled count.
    mode.height = mode.interlaced ? vActive * 2 : vActive;
    const double pixels = static_cast<double>(hActive + hBlank) * static_cast<double>(vActive + vBlank);
    // Blanking counts towards the time: 2200 by 1125 pixels at a stored clock of 14850 (148.5 MHz)
    // take 1/60 second.
    mode.framePeriod = pixels / (static_cast<double>(pixelClock10kHz) * 10000.0);
    return mode;
}

void decodeBase(std::span<const std::uint8_t> b, EdidInfo& info) {
    const std::uint16_t id = static_cast<std::uint16_t>(b[8] << 8 | b[9]);
    // Three five-bit letters, 1 standing for A, from a word stored high byte first: 0x0443 holds
    // 1, 2 and 3, giving "ABC".
    for (int shift : {10, 5, 0}) info.manufacturerPNPID.push_back(static_cast<char>('A' - 1 + ((id >> shift) & 0x1F)));
    info.productID = static_cast<std::uint16_t>(b[10] | b[11] << 8);
    info.serial = b[12] | static_cast<std::uint32_t>(b[13]) << 8 | static_cast<std::uint32_t>(b[14]) << 16 |
                  static_cast<std::uint32_t>(b[15]) << 24;
    const std::uint8_t week = b[16];
    const std::uint32_t year = 1990u + b[17];
    // Week 0xFF marks the year as a model year. Otherwise a week outside 1 to 54 is left unset
    // while the year is still kept; a year byte of 30 means 2020.
    if (week == 0xFF) {
        info.modelYear = year;
    } else {
        if (week >= 1 && week <= 54) info.weekOfManufacture = week;
        info.yearOfManufacture = year;
    }
    for (std::size_t i = 0; i < kDescriptorCount; ++i) {
        const auto d = b.subspan(kDescriptorOffset + i * kDescriptorSize, kDescriptorSize);
        // Only the first descriptor can give the preferred mode; if it is not a timing, the mode
        // stays empty.
        if (i == 0) info.preferredMode = detailedTiming(d);
        if (d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == kMonitorNameTag && !info.monitorName) {
            info.monitorName = descriptorText(d);
        }
    }
}

// The data block collection of a CEA-861 block runs from byte 4 up to the
// offset of its detailed timings (byte 2). The HDMI vendor data block (tag 3)
// carries the CEC physical address right after its 3-byte identifier.
void decodeCea(std::span<const std::uint8_t> b, EdidInfo& info) {
    const std::size_t end = b[2];
    // The upper limit also keeps the walk off the block's last byte, its checksum.
    if (end < 4 || end > kEdidBlockSize - 1) return;  // no data blocks
    std::size_t at = 4;
    while (at < end) {
        // The top three bits are the tag and the low five the payload length: 0x65 is tag 3 with 5
        // bytes.
        const unsigned tag = b[at] >> 5;
        const std::size_t length = b[at] & 0x1F;
        // This comes before any payload is read, so with a length of at least 5 the reads up to at
        // + 5 stay inside the collection.
        if (at + 1 + length > end) break;  // a block running past the collection
        if (tag == kVendorDataBlock && length >= 5 && !info.physicalAddress) {
            const std::uint32_t oui =
                b[at + 1] | static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]) << 16;
            if (oui == kHdmiOui) info.physicalAddress = static_cast<std::uint16_t>(b[at + 4] << 8 | b[at + 5]);
        }
        // The header byte is counted as well, so an empty block still moves the walk forward.
        at += 1 + length;
    }
}

}  // namespace

diag::Result<DecodedEdid> decodeEdid(std::span<const std::uint8_t> bytes) {
    const auto refused = [](std::string what) {
        return diag::Status::described(diag::Reason::BadInput, {}, std::move(what));
    };
    if (bytes.size() < kEdidBlockSize) {
        return refused("truncated EDID: " + std::to_string(bytes.size()) + " bytes, a base block has 128");
    }
    if (bytes.size() > kMaxEdidSize) {
        return refused("EDID of " + std::to_string(bytes.size()) + " bytes, more than 32768");
    }
    const auto base = bytes.first(kEdidBlockSize);
    for (std::size_t i = 0; i < kHeader.size(); ++i) {
        if (base[i] != kHeader[i]) {
            return refused("not an EDID: the base block's header is wrong");
        }
    }
    if (!checksumHolds(base)) {
        return refused("EDID base block checksum is wrong");
    }
    DecodedEdid result;
    EdidInfo& info = result.info;
    decodeBase(base, info);
    // The extension count is the display's word; only blocks that are really
    // there are read, and a bad one ends the walk without spoiling the base.
    const std::size_t present = bytes.size() / kEdidBlockSize - 1;
    const std::size_t announced = base[126];
    const std::size_t blocks = announced < present ? announced : present;
    for (std::size_t i = 1; i <= blocks; ++i) {
        const auto block = bytes.subspan(i * kEdidBlockSize, kEdidBlockSize);
        if (!checksumHolds(block)) {
            result.warning =
                "EDID extension block " + std::to_string(i) + " checksum is wrong; it and later blocks are left out";
            break;
        }
        // Blocks with a good checksum are counted whatever their tag, though only CEA ones are
        // decoded.
        ++info.extensionBlocks;
        if (block[0] == kCeaExtensionTag) decodeCea(block, info);
    }
    return result;
}

std::string physicalAddressText(std::uint16_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 12 & 0xFu, address >> 8 & 0xFu, address >> 4 & 0xFu,
                  address & 0xFu);
    return text;
}

}  // namespace host
