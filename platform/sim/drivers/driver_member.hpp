// Number and code checks that the driver kinds' profile readers share. Each
// sets `error` to "POINTER: what is wrong" and returns false when it fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace sim {

// An integer from 0 to 2^32 - 1.
bool readU32(const pv::Value& v, std::string_view path, std::uint32_t& out, std::string& error);
// The object's `member` as readU32 reads it, when the object has one.
bool readOptionalU32(const pv::Value& object, std::string_view path, std::string_view member,
                     std::optional<std::uint32_t>& out, std::string& error);
// A non-negative integer.
bool readU64(const pv::Value& v, std::string_view path, std::uint64_t& out, std::string& error);
// Decimal digits naming a 32-bit code (an object member's name, "13").
bool readDecimalCode(std::string_view text, std::string_view path, std::uint32_t& out, std::string& error);
// Four characters, the first in the most significant byte ("dBIC").
bool readFourCharCode(std::string_view text, std::string_view path, std::uint32_t& out, std::string& error);
// A fault's status: "0x..." text or an integer, never 0 (0 is success).
bool readFaultStatus(const pv::Value& v, std::string_view path, std::int32_t& out, std::string& error);

}  // namespace sim
