// The display service of a platform that has none: no main display.
#include "platform/display_service.hpp"

namespace platform {
namespace {

class NoDisplayService final : public DisplayService {
public:
    std::shared_ptr<Display> mainDisplay() override { return nullptr; }
};

}  // namespace

DisplayService& DisplayService::standIn() {
    static NoDisplayService instance;
    return instance;
}

}  // namespace platform
