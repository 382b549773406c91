// Handle and status types shared by the platform services.
#pragma once

#include <cstdint>

namespace platform {

// Registry entry, iterator and connection handles: opaque, 0 means none.
using Handle = std::uint32_t;

// A 32-bit status code, 0 on success. Printed in hexadecimal or decimal as each
// caller says; the value is the platform's, so it is kept signed like one.
using Status = std::int32_t;

constexpr Status kSuccess = 0;
// Codes the simulated platform answers with; callers only test for non-zero.
constexpr Status kErrorGeneral = static_cast<Status>(0xe00002bcu);
constexpr Status kErrorNoMemory = static_cast<Status>(0xe00002bdu);
constexpr Status kErrorBadArgument = static_cast<Status>(0xe00002c2u);
constexpr Status kErrorUnsupported = static_cast<Status>(0xe00002c7u);
constexpr Status kErrorNotFound = static_cast<Status>(0xe00002f0u);
constexpr Status kErrorNotOpen = static_cast<Status>(0xe00002cdu);

}  // namespace platform
