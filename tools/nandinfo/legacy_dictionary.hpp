// A LegacyStatsContext as one value: its pairs, in list order, and its fixed
// slots under their field names. The two are kept apart because most slots
// share their name with a pair yet may hold something else: the 32-bit slots
// keep only the low half of their counter, and exportVersion is cleared when
// decoding fails while its pair stays.
#pragma once

#include "nandinfo/parsers/legacy_context.hpp"
#include "pv/value.hpp"

namespace tools {

// {"pairs": {KEY: u64, ...}, "slots": {"exportVersion": u32, "driverVersion":
// i32, ..., "readCountHisto": [5 x u64]}}. A later pair with the same key
// replaces an earlier one, as in a dictionary made from a generic context.
pv::Value legacyContextDictionary(const nandinfo::LegacyStatsContext& cxt);

}  // namespace tools
