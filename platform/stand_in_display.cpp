// The display service of a platform that has none: no main display.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoDisplayService final : public DisplayService {
public:
    std::shared_ptr<Display> mainDisplay() override { return nullptr; }
};

}  // namespace

DisplayService& displayService() {
    static NoDisplayService instance;
    return instance;
}

}  // namespace platform::standin
