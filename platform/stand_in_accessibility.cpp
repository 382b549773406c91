// Accessibility settings for a platform that has none: everything off.
#include "platform/accessibility.hpp"

namespace platform {
namespace {

class NoAccessibility final : public Accessibility {
public:
    int voiceOverState() override { return 0; }
};

}  // namespace

Accessibility& Accessibility::standIn() {
    static NoAccessibility instance;
    return instance;
}

}  // namespace platform
