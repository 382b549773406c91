/*
 * Asks the member callback afresh on each call and caches nothing.
 */
#include "platform/sim/sim_accessibility.hpp"

namespace sim {

int SimAccessibility::voiceOverState() {
    const pv::Value m = member_ ? member_() : pv::Value();
    return m.get("voiceOver").asI32();
}

}  // namespace sim
