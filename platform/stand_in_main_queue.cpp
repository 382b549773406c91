// The main queue of a platform that has none: nothing runs on it.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoMainQueue final : public MainQueue {
public:
    bool isMainQueue() override { return false; }
    bool runSync(const std::function<void()>&) override { return false; }
};

}  // namespace

MainQueue& mainQueue() {
    static NoMainQueue instance;
    return instance;
}

}  // namespace platform::standin
