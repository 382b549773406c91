// Writer of the FTL counter buffer format (statistics tunnel command 13), as
// the FTL and legacy parsers read it. The format itself is written by
// platform/counter_buffer.hpp, which the host platform's storage driver shares;
// this adds the writers that know the FTL key table.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "nandinfo/parsers/ftl_keys.hpp"
#include "platform/counter_buffer.hpp"

namespace nandinfo {

using platform::appendCounterEndMarker;
using platform::appendCounterHeader;
using platform::appendCounterRecord;
using platform::appendCounterWord;
using platform::kCounterBufferEndKey;

// The value of element `index` (from 0) of a key.
using FTLValueFunction = std::function<std::uint64_t(const StatsBufferKey& key, std::uint32_t index)>;

// One record per key of the table, in ID order, each with the key's configured
// element count.
void appendEveryFTLKey(std::vector<std::uint8_t>& out, const FTLValueFunction& value);

}  // namespace nandinfo
