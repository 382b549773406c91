/*
 * Appends key, length and data to a buffer that the caller owns, adding to what is already there.
 * The entry writers check the size before they write the header, so a refused entry leaves the
 * buffer unchanged. The end marker is a separate call, made after the last entry.
 */
#include "synthetic/msp_buffer_encoder.hpp"

#include <limits>

#include "platform/wire.hpp"

namespace nandinfo {

namespace {

constexpr std::size_t kMaxLength = std::numeric_limits<std::uint16_t>::max();

}  // namespace

void appendMSPHeader(std::vector<std::uint8_t>& out, std::uint16_t key, std::uint16_t length) {
    platform::wire::appendLE(out, key, 2);
    platform::wire::appendLE(out, length, 2);
}

bool appendMSPBytes(std::vector<std::uint8_t>& out, std::uint16_t key, std::span<const std::uint8_t> data) {
    if (data.size() > kMaxLength) return false;
    appendMSPHeader(out, key, static_cast<std::uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

bool appendMSPEntry(std::vector<std::uint8_t>& out, std::uint16_t key, std::span<const std::uint32_t> elements) {
    // The limit is 65535 / 4 = 16383 elements, or 65532 bytes; comparing counts avoids multiplying
    // an unchecked size.
    if (elements.size() > kMaxLength / 4) return false;
    appendMSPHeader(out, key, static_cast<std::uint16_t>(elements.size() * 4));
    for (const std::uint32_t element : elements) platform::wire::appendLE(out, element, 4);
    return true;
}

bool appendMSPEntry(std::vector<std::uint8_t>& out, std::uint16_t key, std::initializer_list<std::uint32_t> elements) {
    return appendMSPEntry(out, key, std::span<const std::uint32_t>(elements.begin(), elements.size()));
}

void appendMSPEndMarker(std::vector<std::uint8_t>& out) {
    appendMSPHeader(out, kMSPEndKey, 4);
    platform::wire::appendLE(out, 0, 4);
}

void appendEveryMSPKey(std::vector<std::uint8_t>& out, const MSPValueFunction& value) {
    for (const MSPStatsKey& key : mspStatsKeys()) {
        // The byte length is narrowed to 16 bits, so a key's count must not exceed 16383.
        appendMSPHeader(out, static_cast<std::uint16_t>(key.id), static_cast<std::uint16_t>(key.count * 4));
        // An empty function gives zero for every element.
        for (std::uint32_t i = 0; i < key.count; ++i) platform::wire::appendLE(out, value ? value(key, i) : 0, 4);
    }
}

}  // namespace nandinfo
