// Values by name that any thread may read and change: the device's answers,
// kernel settings and profile members. Storing none removes the name.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace sim {

class ValueTable {
public:
    void set(std::string_view name, pv::Value value);
    // The value stored under the name, or none.
    pv::Value get(std::string_view name) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, pv::Value, std::less<>> values_;
};

}  // namespace sim
