// The installed system's version record.
#pragma once

#include "pv/value.hpp"

namespace platform {

class InstalledVersion {
public:
    virtual ~InstalledVersion() = default;
    // The record (a dictionary; its "ProductVersion" entry is the product
    // version, a string), owned by the caller, or none.
    virtual pv::Value copyVersionRecord() = 0;
};

}  // namespace platform
