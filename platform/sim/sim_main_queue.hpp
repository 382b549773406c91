// The main queue of the simulated device. Work handed to it from another
// thread runs on a thread of the device's own, started on first use and
// stopped with the device. The process's initial thread (where the tools run
// their commands) counts as the main queue as well, so a tool asks
// main-thread-only services inline, as an application on its main thread
// would.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "platform/main_queue.hpp"

namespace sim {

class SimMainQueue final : public platform::MainQueue {
public:
    SimMainQueue() = default;
    ~SimMainQueue() override;
    SimMainQueue(const SimMainQueue&) = delete;
    SimMainQueue& operator=(const SimMainQueue&) = delete;

    bool isMainQueue() override;
    // Exceptions thrown by `work` reach the caller.
    bool runSync(const std::function<void()>& work) override;

    // Finishes the work already handed over, then ends the thread; later
    // runSync calls from other threads fail. Safe to call more than once.
    void stop();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> pending_;
    std::thread thread_;
    std::thread::id threadId_;
    bool stopped_ = false;
};

}  // namespace sim
