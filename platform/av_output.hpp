// The AV output interface: the registry's location strings for AV output
// locations, and service references made from registry services, through
// which the connected sink's properties are read.
//
// A reference is an opaque handle, 0 for none; whoever creates one releases
// it. It stays usable after the registry entry it was made from is released.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.hpp"
#include "pv/value.hpp"

namespace platform {

using AVServiceRef = std::uint32_t;

// The location of the device's own AV output.
inline constexpr std::uint32_t kAVOutputLocationEmbedded = 0;

class AVOutput {
public:
    virtual ~AVOutput() = default;
    // What the current platform hands out when it lacks this service.
    static AVOutput& standIn();
    // The registry's "Location" string of an AV output location, or none.
    virtual std::optional<std::string> locationString(std::uint32_t location) = 0;
    // A new reference to the AV service behind a registry entry, or 0.
    virtual AVServiceRef createServiceRef(Handle service) = 0;
    // One property of the service by key, owned by the caller, or none.
    virtual pv::Value copyProperty(AVServiceRef ref, std::string_view key) = 0;
    virtual void release(AVServiceRef ref) = 0;
};

}  // namespace platform
