// The main queue: the one place where main-thread-only services may be asked.
#pragma once

#include <functional>

namespace platform {

class MainQueue {
public:
    virtual ~MainQueue() = default;
    // What the current platform hands out when it lacks this service.
    static MainQueue& standIn();
    // True when the caller already runs on the main queue.
    virtual bool isMainQueue() = 0;
    // Runs `work` on the main queue and returns once it has finished; a caller
    // already on the main queue runs it at once, so there is no self-wait.
    // False, without running it, when there is no main queue to run it on.
    virtual bool runSync(const std::function<void()>& work) = 0;
};

}  // namespace platform
