// Values by name that any thread may read and change: the device's answers,
// kernel settings and profile members. Storing none removes the name.
#pragma once

#include <mutex>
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
    // A dictionary keeps short names inline and its entries in one block,
    // so filling the table from a profile costs no allocation per name.
    pv::Value values_ = pv::Dictionary();
};

}  // namespace sim
