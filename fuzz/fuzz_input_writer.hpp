// The writing side of fuzz_input.hpp, for the seed writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/wire.hpp"

namespace fuzz {

// Builds one fuzz input in a byte vector that the writer owns. Each call appends at the end and
// returns the writer, so a chain of calls lists the fields in the order in which FuzzInput reads
// them. The bytes carry no field names or types, so order and widths must match the reader.
class FuzzInputWriter {
public:
    FuzzInputWriter& word(std::uint64_t value, std::size_t width) {
        platform::wire::appendLE(bytes_, value, width);
        return *this;
    }
    FuzzInputWriter& u8(std::uint8_t v) { return word(v, 1); }
    FuzzInputWriter& u16(std::uint16_t v) { return word(v, 2); }
    FuzzInputWriter& u32(std::uint32_t v) { return word(v, 4); }
    FuzzInputWriter& u64(std::uint64_t v) { return word(v, 8); }
    // Longer texts are cut to the 255 bytes a one-byte length can give.
    FuzzInputWriter& text8(std::string_view text) {
        // The cut comes before the cast: a length of 300 would wrap to 44, and the reader would
        // take the other 256 bytes for the next fields.
        const std::size_t n = text.size() < 255 ? text.size() : 255;
        u8(static_cast<std::uint8_t>(n));
        bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        return *this;
    }
    // No length is written, so this suits the last field or one whose length the caller has
    // written before it.
    FuzzInputWriter& append(std::span<const std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    FuzzInputWriter& append(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace fuzz
