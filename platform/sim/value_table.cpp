/*
 * Guards one dictionary with a mutex held through each set() and get(), so neither sees the other
 * half done.
 */
#include "platform/sim/value_table.hpp"

#include <utility>

namespace sim {

void ValueTable::set(std::string_view name, pv::Value value) {
    std::lock_guard lock(mutex_);
    // Storing none removes the name.
    values_.set(name, std::move(value));
}

pv::Value ValueTable::get(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return values_.get(name);
}

}  // namespace sim
