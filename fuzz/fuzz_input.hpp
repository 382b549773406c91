// The reading side of the fuzz input layouts: fixed-width little-endian words,
// byte strings with a one-byte length, and the rest of the input. Reading past
// the end gives zeros and empty strings, so that every input means something.
// fuzz_input_writer.hpp writes the same layouts for the seeds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/wire.hpp"

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) noexcept : bytes_(data, size) {}

    bool empty() const noexcept { return bytes_.empty(); }

    std::uint64_t word(std::size_t width) noexcept {
        // At the end of the input a short word is what is left, zero-extended.
        const std::size_t n = std::min(width, bytes_.size());
        const std::uint64_t value = platform::wire::loadLE(bytes_, 0, n);
        bytes_ = bytes_.subspan(n);
        return value;
    }
    std::uint8_t u8() noexcept { return static_cast<std::uint8_t>(word(1)); }
    std::uint16_t u16() noexcept { return static_cast<std::uint16_t>(word(2)); }
    std::uint32_t u32() noexcept { return static_cast<std::uint32_t>(word(4)); }
    std::uint64_t u64() noexcept { return word(8); }

    // Up to `n` bytes.
    std::span<const std::uint8_t> take(std::size_t n) noexcept {
        const auto out = bytes_.first(std::min(n, bytes_.size()));
        bytes_ = bytes_.subspan(out.size());
        return out;
    }
    // A byte string of at most 255 bytes, its length in the byte before it.
    std::string text8() {
        const auto t = take(u8());
        return std::string(t.begin(), t.end());
    }
    std::span<const std::uint8_t> rest() noexcept { return take(bytes_.size()); }

private:
    std::span<const std::uint8_t> bytes_;
};

// A copy of borrowed bytes in an allocation of exactly their size, so that
// AddressSanitizer sees a read one byte past them. Never null, even when empty.
class ExactBytes {
public:
    explicit ExactBytes(std::span<const std::uint8_t> bytes)
        : size_(bytes.size()), data_(std::make_unique<std::uint8_t[]>(bytes.size())) {
        std::copy(bytes.begin(), bytes.end(), data_.get());
    }
    const std::uint8_t* data() const noexcept { return data_.get(); }
    const std::uint8_t* end() const noexcept { return data_.get() + size_; }
    std::size_t size() const noexcept { return size_; }
    std::span<const std::uint8_t> span() const noexcept { return {data_.get(), size_}; }

private:
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> data_;
};

}  // namespace fuzz
