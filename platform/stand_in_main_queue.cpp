// The main queue of a platform that has none: nothing runs on it.
#include "platform/main_queue.hpp"

namespace platform {
namespace {

class NoMainQueue final : public MainQueue {
public:
    bool isMainQueue() override { return false; }
    bool runSync(const std::function<void()>&) override { return false; }
};

}  // namespace

MainQueue& MainQueue::standIn() {
    static NoMainQueue instance;
    return instance;
}

}  // namespace platform
