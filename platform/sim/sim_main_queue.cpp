#include "platform/sim/sim_main_queue.hpp"

#include <sys/types.h>
#include <unistd.h>

namespace sim {
namespace {

bool onInitialThread() { return ::gettid() == ::getpid(); }

}  // namespace

SimMainQueue::~SimMainQueue() { stop(); }

bool SimMainQueue::isMainQueue() {
    if (onInitialThread()) return true;
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == threadId_;
}

bool SimMainQueue::runSync(const std::function<void()>& work) {
    if (!work) return false;
    if (isMainQueue()) {
        work();
        return true;
    }
    std::future<void> done;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return false;
        if (!thread_.joinable()) {
            // serve() waits for the lock, so the id is set before it runs work.
            thread_ = std::thread([this] { serve(); });
            threadId_ = thread_.get_id();
        }
        // The caller waits below, so borrowing its callable is safe.
        std::packaged_task<void()> task([&work] { work(); });
        done = task.get_future();
        pending_.push_back(std::move(task));
    }
    wake_.notify_one();
    done.get();
    return true;
}

void SimMainQueue::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopped_ || !pending_.empty(); });
        if (pending_.empty()) {
            // Stopped, and nothing is left to run. A later thread may be
            // given this one's id.
            threadId_ = std::thread::id();
            return;
        }
        std::packaged_task<void()> task = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

void SimMainQueue::stop() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        worker = std::move(thread_);
    }
    wake_.notify_all();
    if (!worker.joinable()) return;
    // Work on the queue itself may be what lets the device go; a thread
    // cannot wait for itself to end.
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();
    } else {
        worker.join();
    }
}

}  // namespace sim
