// The least work a decoder of each buffer format could do, to measure the
// decoders against: walk the same buffer under the same rules, look each key
// up in the same table, and write (name, index, value) into an array that was
// allocated beforehand. No context nodes, no key texts, no dictionary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "nandinfo/parsers/parser_context.hpp"

namespace bench {

struct NamedValue {
    std::string_view name;  // the key's context name (a run's prefix)
    std::uint32_t index;    // element index within a run, 0 for a single counter
    std::uint64_t value;
};

// Both return the number of values written, never more than out.size(); they
// count the values the decoders would add (the FTL decoder counts a single
// counter as one value, a run as its stored elements).
std::size_t walkFTLBuffer(std::span<const std::uint8_t> buffer, std::span<NamedValue> out) noexcept;
std::size_t walkMSPBuffer(std::span<const std::uint8_t> buffer, std::span<NamedValue> out) noexcept;

// The least work of making a dictionary of a parser context: its two lists
// walked side by side, each pair written as (key, 0, value).
std::size_t walkContext(const nandinfo::GenericParserContext& cxt, std::span<NamedValue> out) noexcept;

}  // namespace bench
