// Small FTL counter buffers for the gathering tests, built by counter name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"

namespace health_test {

inline std::uint32_t ftlKeyId(std::string_view name) {
    for (const nandinfo::StatsBufferKey& key : nandinfo::statsBufferKeys()) {
        if (key.name() == name) return key.id;
    }
    ADD_FAILURE() << "no FTL key " << name;
    return 0;
}

// One single-counter record per entry, then the end marker, as the driver's
// buffer text.
inline std::string ftlBuffer(std::initializer_list<std::pair<std::string_view, std::uint64_t>> counters) {
    std::vector<std::uint8_t> out;
    for (const auto& [name, value] : counters) nandinfo::appendCounterRecord(out, ftlKeyId(name), {value});
    nandinfo::appendCounterEndMarker(out);
    return std::string(out.begin(), out.end());
}

}  // namespace health_test
