/*
 * Looks a kind up by its decimal text, so kind 1 reads the entry "1"; a value that is not a string
 * counts as none.
 */
#include "platform/sim/sim_persistent_identifiers.hpp"

#include <string>

namespace sim {

pv::Value SimPersistentIdentifiers::copyIdentifier(int kind) {
    if (faults_.shouldFail("persistentIdentifiers.copyIdentifier")) return {};
    const pv::Value m = member_ ? member_() : pv::Value();
    const pv::Value id = m.get(std::to_string(kind));
    return id.isString() ? id : pv::Value();
}

}  // namespace sim
