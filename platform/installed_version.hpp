// The installed system's version record.
#pragma once

#include "pv/value.hpp"

namespace platform {

class InstalledVersion {
public:
    virtual ~InstalledVersion() = default;
    // What the current platform hands out when it lacks this service.
    static InstalledVersion& standIn();
    // The record (a dictionary; its "ProductVersion" entry is the product
    // version, a string), owned by the caller, or none.
    virtual pv::Value copyVersionRecord() = 0;
};

}  // namespace platform
