// Tables of an HTML page built from dictionaries: every key and cell text is
// escaped here, so callers hand over device values as they came.
#pragma once

#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace tools {

// One row per entry: the key (without `stripPrefix` when it starts with it)
// and the value as the text output shows a scalar; a nested container is
// shown as compact JSON. A dictionary without entries, or no dictionary,
// gives a paragraph saying "none".
std::string htmlKeyValueTable(const pv::Value& dictionary, std::string_view stripPrefix = {});

// Counters of several units side by side: one column per dictionary member of
// `columns` (headed `columnLabel` and the member's key), one row per counter
// name in the order first seen. A counter a unit lacks shows as a dash.
std::string htmlColumnsTable(const pv::Value& columns, std::string_view columnLabel);

// The text of one cell: a scalar as the text output shows it, a container as
// compact JSON, none as an empty text.
std::string cellText(const pv::Value& value);

}  // namespace tools
