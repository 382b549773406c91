// A text being written into a caller's fixed character buffer: every piece is
// a bounded print into the room that is left, and a piece that does not fit
// (together with the terminating zero) reports so instead of writing past the
// end. The text is zero-terminated after every piece, even one cut short.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace nandinfo::detail {

class SnapshotText {
public:
    // `capacity` counts the terminating zero; it must be at least 1.
    SnapshotText(char* out, std::uint64_t capacity) noexcept : out_(out), capacity_(capacity) { out_[0] = '\0'; }

    std::uint64_t size() const noexcept { return used_; }

    // Drops everything after the first `size` characters.
    void cutTo(std::uint64_t size) noexcept {
        if (size < used_) used_ = size;
        out_[used_] = '\0';
    }

    bool append(std::string_view text) noexcept {
        if (text.size() >= capacity_ - used_) {
            const std::uint64_t room = capacity_ - used_ - 1;
            for (std::uint64_t i = 0; i < room; ++i) out_[used_ + i] = text[i];
            out_[capacity_ - 1] = '\0';
            return false;
        }
        for (const char c : text) out_[used_++] = c;
        out_[used_] = '\0';
        return true;
    }

    // Only for formats that are constants of this library or have been
    // checked against their arguments (snapshot_format.hpp).
    __attribute__((format(printf, 2, 3))) bool print(const char* format, ...) noexcept {
        std::va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(out_ + used_, static_cast<std::size_t>(capacity_ - used_), format, args);
        va_end(args);
        if (n < 0) {
            out_[used_] = '\0';
            return false;
        }
        if (static_cast<std::uint64_t>(n) >= capacity_ - used_) return false;
        used_ += static_cast<std::uint64_t>(n);
        return true;
    }

private:
    char* out_;
    std::uint64_t capacity_;
    std::uint64_t used_ = 0;
};

}  // namespace nandinfo::detail
