// EDIDs written byte by byte from the EDID 1.3 and CEA-861 block layouts, for
// the decoder tests and the fixture trees. Each block's last byte is set so
// that the block sums to 0 modulo 256.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host_test {

using Bytes = std::vector<std::uint8_t>;

inline void sealBlock(Bytes& bytes, std::size_t block) {
    unsigned sum = 0;
    for (std::size_t i = block * 128; i < block * 128 + 127; ++i) sum += bytes[i];
    bytes[block * 128 + 127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
}

struct EdidFields {
    char pnp[3] = {'Q', 'L', 'X'};
    std::uint16_t product = 0xC100;
    std::uint8_t week = 23;
    std::uint16_t year = 2024;
    std::string name = "QLX UHD TV";
    // 18-byte detailed timing of the preferred mode (1920x1080, 60 Hz).
    Bytes timing{0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                 0x2C, 0x45, 0x00, 0x0F, 0x48, 0x42, 0x00, 0x00, 0x1E};
    bool cea = true;
    std::uint16_t physicalAddress = 0x1000;
};

// 3840x2160 at 30 Hz: 297 MHz, 4400 x 2250 pixels per frame.
inline Bytes uhd30Timing() {
    return {0x04, 0x74, 0x00, 0x30, 0xF2, 0x70, 0x5A, 0x80, 0xB0, 0x58, 0x8A, 0x00, 0x50, 0x1D, 0x74, 0x00, 0x00, 0x1E};
}

inline Bytes makeEdid(const EdidFields& f = {}) {
    Bytes b(f.cea ? 256 : 128, 0);
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i) b[i] = header[i];
    const unsigned id =
        unsigned(f.pnp[0] - 'A' + 1) << 10 | unsigned(f.pnp[1] - 'A' + 1) << 5 | unsigned(f.pnp[2] - 'A' + 1);
    b[8] = static_cast<std::uint8_t>(id >> 8);
    b[9] = static_cast<std::uint8_t>(id);
    b[10] = static_cast<std::uint8_t>(f.product);
    b[11] = static_cast<std::uint8_t>(f.product >> 8);
    b[12] = 0x01;
    b[13] = 0x01;
    b[14] = 0x01;
    b[15] = 0x01;
    b[16] = f.week;
    b[17] = static_cast<std::uint8_t>(f.year - 1990);
    b[18] = 1;
    b[19] = 3;     // EDID 1.3
    b[20] = 0x80;  // digital input
    b[21] = 0x35;
    b[22] = 0x1E;
    b[23] = 0x78;
    b[24] = 0x0A;
    const std::uint8_t chroma[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    for (int i = 0; i < 10; ++i) b[25 + i] = chroma[i];
    for (int i = 38; i < 54; ++i) b[i] = 0x01;  // no standard timings
    for (std::size_t i = 0; i < 18 && i < f.timing.size(); ++i) b[54 + i] = f.timing[i];
    // Descriptor 2: a dummy; descriptor 3: the monitor name; descriptor 4: a dummy.
    b[72 + 3] = 0x10;
    b[90 + 3] = 0xFC;
    std::size_t at = 90 + 5;
    for (std::size_t i = 0; i < 13; ++i) {
        b[at + i] = i < f.name.size() ? static_cast<std::uint8_t>(f.name[i]) : (i == f.name.size() ? 0x0A : 0x20);
    }
    b[108 + 3] = 0x10;
    b[126] = f.cea ? 1 : 0;
    sealBlock(b, 0);
    if (f.cea) {
        const std::size_t e = 128;
        b[e] = 0x02;
        b[e + 1] = 0x03;
        b[e + 3] = 0x70;
        std::size_t p = e + 4;
        // Video data block: VIC 16 (1080p60).
        b[p++] = 0x41;
        b[p++] = 0x10;
        // HDMI vendor data block (tag 3): IEEE OUI 00-0C-03, then the address.
        b[p++] = 0x65;
        b[p++] = 0x03;
        b[p++] = 0x0C;
        b[p++] = 0x00;
        b[p++] = static_cast<std::uint8_t>(f.physicalAddress >> 8);
        b[p++] = static_cast<std::uint8_t>(f.physicalAddress);
        b[e + 2] = static_cast<std::uint8_t>(p - e);
        sealBlock(b, 1);
    }
    return b;
}

// The media player's television: an HDMI set with a CEC physical address.
inline EdidFields loungeTvFields() {
    EdidFields tv;
    tv.pnp[0] = 'Z';
    tv.pnp[1] = 'R';
    tv.pnp[2] = 'V';
    tv.product = 0x0A31;
    tv.week = 7;
    tv.year = 2019;
    tv.name = "Lounge TV";
    tv.timing = uhd30Timing();
    tv.physicalAddress = 0x2100;
    return tv;
}

}  // namespace host_test
