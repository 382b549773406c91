// Number and code checks that the driver kinds' profile readers share. Each
// fails with a BadInput status whose message is "POINTER: what is wrong".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "platform/sim/profile_path.hpp"
#include "pv/value.hpp"

namespace sim {

// An integer from 0 to 2^32 - 1.
diag::Result<std::uint32_t> readU32(const pv::Value& v, const ProfilePath& path);
// The object's `member` as readU32 reads it; nothing when the object has none.
diag::Result<std::optional<std::uint32_t>> readOptionalU32(const pv::Value& object, const ProfilePath& path,
                                                           std::string_view member);
// A non-negative integer.
diag::Result<std::uint64_t> readU64(const pv::Value& v, const ProfilePath& path);
// Decimal digits naming a 32-bit code (an object member's name, "13").
diag::Result<std::uint32_t> readDecimalCode(std::string_view text, const ProfilePath& path);
// Four characters, the first in the most significant byte ("dBIC").
diag::Result<std::uint32_t> readFourCharCode(std::string_view text, const ProfilePath& path);
// A fault's status: "0x..." text or an integer, never 0 (0 is success).
diag::Result<std::int32_t> readFaultStatus(const pv::Value& v, const ProfilePath& path);

}  // namespace sim
