#include "platform/counter_buffer.hpp"

#include <limits>

namespace platform {

void appendCounterWord(std::vector<std::uint8_t>& out, std::uint64_t word) {
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

void appendCounterHeader(std::vector<std::uint8_t>& out, std::uint32_t keyId, std::uint32_t count) {
    appendCounterWord(out, (std::uint64_t{count} << 32) | keyId);
}

bool appendCounterRecord(std::vector<std::uint8_t>& out, std::uint32_t keyId, std::span<const std::uint64_t> elements) {
    if (elements.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    out.reserve(out.size() + 8 * (elements.size() + 1));
    appendCounterHeader(out, keyId, static_cast<std::uint32_t>(elements.size()));
    for (const std::uint64_t element : elements) appendCounterWord(out, element);
    return true;
}

bool appendCounterRecord(std::vector<std::uint8_t>& out, std::uint32_t keyId,
                         std::initializer_list<std::uint64_t> elements) {
    return appendCounterRecord(out, keyId, std::span<const std::uint64_t>(elements.begin(), elements.size()));
}

void appendCounterEndMarker(std::vector<std::uint8_t>& out) {
    appendCounterHeader(out, kCounterBufferEndKey, 1);
    appendCounterWord(out, 0);
}

}  // namespace platform
