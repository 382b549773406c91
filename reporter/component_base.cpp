/*
 * Neutral reporter hooks: the context is ignored and the attributes are left untouched.
 */
#include "reporter/component_base.hpp"

namespace diag {

void ComponentBase::setupWithContext(const pv::Value& /*context*/) {}

bool ComponentBase::isPresent() { return false; }

void ComponentBase::populateAttributes(pv::Value& /*attributes*/) {}

}  // namespace diag
