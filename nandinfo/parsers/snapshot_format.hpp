// The printf-style format texts of a snapshot field table. They come from the
// driver, so each is taken apart and checked against what its field type
// prints before any of it reaches a formatted print: for values, integer
// conversions (d i u o x X, also narrowed with h or hh) and %c, with the flags
// C defines for each; one text conversion for priority statistics; literal
// text and "%%" around them; and nothing else (no '*', no l/ll/j/z/t, no %n,
// %p or positional arguments).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "nandinfo/parsers/snapshot_record.hpp"

namespace nandinfo {

// Widths and precisions stay within three digits, so that one conversion
// never asks for more output than a record line can sensibly hold.
inline constexpr std::size_t kSnapshotMaxFormatDigits = 3;

struct SnapshotFormatPiece {
    // Literal text, with "%%" still in it, or one conversion directive
    // from '%' to its conversion character, as the format wrote it.
    std::string_view text;
    char conversion = 0;  // 0 for literal text
};

// A checked format. The pieces point into the text it was parsed from.
struct SnapshotFormat {
    std::array<SnapshotFormatPiece, kSnapshotFormatSize> pieces{};
    std::size_t count = 0;
    std::size_t conversions = 0;
};

// The descriptor's format bytes as text: up to the first zero byte, or all
// 16 bytes when there is none.
std::string_view snapshotFormatText(std::span<const std::uint8_t, kSnapshotFormatSize> bytes) noexcept;

// The format, when it holds exactly what a field of `type` prints: one
// integer or character conversion for types 0 and 1, two for type 2, one %s
// for type 3. None for any other type or format.
std::optional<SnapshotFormat> parseSnapshotFormat(std::string_view text, std::uint16_t type) noexcept;

}  // namespace nandinfo
