// The analytics view document and the order in which its views are sent.
//
// kKavixRefJson is one JSON object: each member is a view, named as the
// analytics service knows it, whose value maps every field of the view to the
// legacy NAND info key that supplies it, or to a marker (options.hpp) when no
// key does. The document is program data, parsed where it is used, and lists
// the views in an order of its own; kKavixEvents is the send order. Both are
// written by scripts/gen_tables.py (view_document.cpp, kavix_events.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace nandinfo {

inline constexpr std::size_t kKavixViewCount = 36;

// UTF-8 JSON text.
extern const std::string_view kKavixRefJson;

// The view names, in the order in which the views are sent.
extern const std::array<std::string_view, kKavixViewCount> kKavixEvents;

}  // namespace nandinfo
