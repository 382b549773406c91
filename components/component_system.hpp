// The "System" component: everything ComponentSystemBase reports, then the two
// persistent media identifiers and the VoiceOver state.
#pragma once

#include "components/component_system_base.hpp"

namespace diag {

class ComponentSystem : public ComponentSystemBase {
public:
    // The base class's attributes, then "qobsID", "mediaID", "voiceOverEnabled".
    void populateAttributes(pv::Value& attributes) override;

    // Each call first renews "MediaIDsExpirationDate" (14 days from now) in
    // "com.zorva.Diagnostics"; string or null.
    pv::Value qobsID();
    pv::Value mediaID();
    bool voiceOverEnabled();
};

}  // namespace diag
