// The embedded audio codec: presence only, when the codec answers a ping. It
// reports no attributes.
#pragma once

#include "reporter/component_base.hpp"

namespace diag {

class ComponentAudio : public ComponentBase {
public:
    // YES when the "ZorvaEmbeddedAudio" service of the codec has a "Ping"
    // property that is the boolean true.
    bool isPresent() override;
};

}  // namespace diag
