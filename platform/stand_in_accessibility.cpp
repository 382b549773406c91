// Accessibility settings for a platform that has none: everything off.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoAccessibility final : public Accessibility {
public:
    int voiceOverState() override { return 0; }
};

}  // namespace

Accessibility& accessibility() {
    static NoAccessibility instance;
    return instance;
}

}  // namespace platform::standin
