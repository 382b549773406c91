#include "platform/sim/value_table.hpp"

#include <utility>

namespace sim {

void ValueTable::set(std::string_view name, pv::Value value) {
    std::lock_guard lock(mutex_);
    if (value.isNone()) {
        if (auto it = values_.find(name); it != values_.end()) values_.erase(it);
        return;
    }
    values_.insert_or_assign(std::string(name), std::move(value));
}

pv::Value ValueTable::get(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(name);
    return it == values_.end() ? pv::Value() : it->second;
}

}  // namespace sim
