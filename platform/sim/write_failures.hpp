// The files in the state directory that the device failed to write.
//
// The platform's answers to the library stay what they are (a false the
// library ignores); the host program asks here afterwards, so that a lost
// event, record or preference is reported rather than passed over.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct WriteFailure {
    std::string path;    // the file that was not written
    std::string reason;  // why, the first time it failed
};

class WriteFailures {
public:
    // Notes a failed write; a path already noted keeps its first reason.
    void add(std::string path, std::string reason) {
        std::lock_guard lock(mutex_);
        for (const WriteFailure& f : failures_) {
            if (f.path == path) return;
        }
        failures_.push_back({std::move(path), std::move(reason)});
    }
    std::vector<WriteFailure> list() const {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<WriteFailure> failures_;
};

}  // namespace sim
