// Bundle information of the extension itself ("PVBundleVersion",
// "PVBundleShortVersionString", ...).
#pragma once

#include <string_view>

#include "pv/value.hpp"

namespace platform {

class BundleInformation {
public:
    virtual ~BundleInformation() = default;
    // What the current platform hands out when it lacks this service.
    static BundleInformation& standIn();
    // The value of `key` in the extension's own information, or none.
    virtual pv::Value copyInfoValue(std::string_view key) = 0;
};

}  // namespace platform
