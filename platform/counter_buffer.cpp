/*
 * Appends records to the end of a byte vector and leaves the bytes already there unchanged. Words
 * reach the vector through storeWord, which fixes the byte order. A caller of appendCounterHeader
 * must itself supply the elements announced, while appendCounterRecord derives the count from the
 * elements it writes.
 */
#include "platform/counter_buffer.hpp"

#include <limits>

namespace platform {

namespace {

void storeWord(std::uint8_t* at, std::uint64_t word) noexcept {
    // Shifting makes the result independent of the host's byte order: 0x0102 is stored as 02 01
    // and six zero bytes.
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

void appendCounterWord(std::vector<std::uint8_t>& out, std::uint64_t word) {
    const std::size_t at = out.size();
    out.resize(at + 8);
    storeWord(out.data() + at, word);
}

void appendCounterHeader(std::vector<std::uint8_t>& out, std::uint32_t keyId, std::uint32_t count) {
    // The count is widened before the shift; key 5 with count 2 gives 0x0000000200000005.
    appendCounterWord(out, (std::uint64_t{count} << 32) | keyId);
}

bool appendCounterRecord(std::vector<std::uint8_t>& out, std::uint32_t keyId, std::span<const std::uint64_t> elements) {
    if (elements.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    // Grown as a vector grows (not to the exact size, which would copy the
    // whole buffer at every record), then written in place.
    const std::size_t at = out.size();
    // Three elements add 32 bytes, header included. Growth can move the buffer, so the write
    // pointer is taken afterwards and `elements` must not point into `out`.
    out.resize(at + 8 * (elements.size() + 1));
    std::uint8_t* word = out.data() + at;
    storeWord(word, (std::uint64_t{elements.size()} << 32) | keyId);
    for (const std::uint64_t element : elements) storeWord(word += 8, element);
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
