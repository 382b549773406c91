// Strict UTF-8: overlong forms, surrogates and code points above U+10FFFF are
// invalid, and an invalid byte is consumed on its own. The one decoder that
// values, the JSON codec, the registry and the 8-bit Western encoding share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pv {

inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

// Decodes the sequence at text[pos] and advances pos past it; an invalid
// byte gives kInvalidUtf8 and advances by one. pos must be < text.size().
char32_t decodeUtf8(std::string_view text, std::size_t& pos) noexcept;

// True when every byte of text belongs to a valid sequence.
bool isValidUtf8(std::string_view text) noexcept;

void appendUtf8(std::string& out, char32_t cp);

}  // namespace pv
