// The fuzz input layout of a registry search: the search itself, a fault to
// inject, and the registry's entries with their properties.
//
//   u8 capacity (signed), u8 flags (bit 0: a value is given, bit 1: search
//   with findDeviceWithName), u8 failAt (the registry call to fail, 0: none),
//   text8 search, text8 value, then entries to the end of the input:
//   u8 planes (bit 0 "IOService", bit 1 "IODeviceTree"), u8 parent (the index
//   of an earlier entry; any other number: a root entry), text8 node name,
//   u8 property count, and per property text8 key, u8 kind, text8 payload.
//
// Kinds: 0 null, 1 boolean (payload's first bit), 2..11 a number of type
// kind - 2 (i8 ... f64) from the payload's first bytes, 12 string, 13 data,
// 14 date (a double), 15 array of the payload as a string, anything else a
// dictionary {payload: true}.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.hpp"
#include "fuzz/fuzz_input_writer.hpp"
#include "pv/value.hpp"

namespace fuzz {

inline constexpr std::uint8_t kRegistryFlagValue = 1;
inline constexpr std::uint8_t kRegistryFlagByName = 2;
inline constexpr std::uint8_t kRegistryPlaneService = 1;
inline constexpr std::uint8_t kRegistryPlaneDeviceTree = 2;
inline constexpr std::uint8_t kRegistryKindString = 12;
inline constexpr std::uint8_t kRegistryKindData = 13;

inline pv::Value registryPropertyValue(std::uint8_t kind, std::string_view payload) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data());
    switch (kind) {
        case 0: return pv::Null();
        case 1: return pv::Bool(!payload.empty() && (bytes[0] & 1) != 0);
        case 12: return pv::String(payload);
        case 13: return pv::Data(std::span<const std::uint8_t>(bytes, payload.size()));
        case 14: {
            double seconds = 0;
            std::memcpy(&seconds, payload.data(), std::min(payload.size(), sizeof seconds));
            return pv::Date(seconds);
        }
        case 15: return pv::Array({pv::String(payload)});
        default: break;
    }
    if (kind >= 2 && kind <= 11) {
        const auto type = static_cast<pv::NumberType>(kind - 2);
        std::uint8_t word[8]{};
        std::memcpy(word, payload.data(), std::min(payload.size(), sizeof word));
        return pv::NumberFromBytes(type, word, pv::numberTypeSize(type));
    }
    return pv::Dictionary({{payload, pv::Bool(true)}});
}

struct RegistryProperty {
    std::string key;
    std::uint8_t kind = kRegistryKindString;
    std::string payload;
};

struct RegistryEntryInput {
    std::uint8_t planes = kRegistryPlaneService;
    std::uint8_t parent = 0xFF;
    std::string nodeName;
    std::vector<RegistryProperty> properties;
};

struct RegistrySearchInput {
    std::int8_t capacity = 10;
    std::uint8_t flags = kRegistryFlagValue;
    std::uint8_t failAt = 0;
    std::string search;
    std::string value;
    std::vector<RegistryEntryInput> entries;

    std::vector<std::uint8_t> encode() const {
        FuzzInputWriter out;
        out.u8(static_cast<std::uint8_t>(capacity)).u8(flags).u8(failAt).text8(search).text8(value);
        for (const RegistryEntryInput& e : entries) {
            out.u8(e.planes).u8(e.parent).text8(e.nodeName).u8(static_cast<std::uint8_t>(e.properties.size()));
            for (const RegistryProperty& p : e.properties) out.text8(p.key).u8(p.kind).text8(p.payload);
        }
        return out.bytes();
    }
};

}  // namespace fuzz
