/*
 * Turns an address value into dotted hexadecimal text by its kind, sending each 4-bit field of
 * data or an integer through one helper that places the dots.
 */
#include "components/physical_address.hpp"

#include <cstdint>
#include <string>

namespace diag {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Masks to the low four bits, so callers may pass a wider number: for byte 0x1a the second call
// receives 0x1a and writes a.
void appendField(std::string& text, unsigned nibble) {
    if (!text.empty()) text += '.';
    text += kHexDigits[nibble & 0xF];
}

}  // namespace

pv::Value physicalAddressText(const pv::Value& address) {
    if (address.isString()) return address;
    std::string text;
    if (address.isData()) {
        const auto bytes = address.bytes();
        if (bytes.empty()) return pv::Null();
        // Two digits and two dots per byte, one dot more than is used.
        text.reserve(bytes.size() * 4);
        for (const std::uint8_t byte : bytes) {
            appendField(text, byte >> 4);
            appendField(text, byte);
        }
        return pv::String(std::move(text));
    }
    if (address.isNumber() && !pv::isFloatType(address.numberType())) {
        const std::uint16_t word = address.asU16();
        for (int shift = 12; shift >= 0; shift -= 4) appendField(text, static_cast<unsigned>(word >> shift));
        return pv::String(std::move(text));
    }
    return pv::Null();
}

}  // namespace diag
