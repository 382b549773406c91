// An owned AV service reference, released when it goes out of scope.
#pragma once

#include <utility>

#include "platform/av_output.hpp"

namespace platform {

// Move-only, so a non-zero reference has a single owner; the output it was made with must outlive
// it.
class AVServiceReference {
public:
    AVServiceReference() noexcept = default;
    AVServiceReference(AVOutput& output, AVServiceRef ref) noexcept : output_(&output), ref_(ref) {}
    ~AVServiceReference() { reset(); }

    // The source keeps its output but drops to 0, so its destructor releases nothing.
    AVServiceReference(AVServiceReference&& other) noexcept
        : output_(other.output_), ref_(std::exchange(other.ref_, 0)) {}
    AVServiceReference& operator=(AVServiceReference&& other) noexcept {
        // Without this test a self-move would release the very reference it is meant to keep.
        if (this != &other) {
            reset();
            output_ = other.output_;
            ref_ = std::exchange(other.ref_, 0);
        }
        return *this;
    }
    AVServiceReference(const AVServiceReference&) = delete;
    AVServiceReference& operator=(const AVServiceReference&) = delete;

    AVServiceRef get() const noexcept { return ref_; }
    explicit operator bool() const noexcept { return ref_ != 0; }

    void reset() noexcept {
        // ref_ becomes 0 as its value is handed over, so a later reset() or the destructor does
        // not release it again.
        if (ref_ != 0 && output_ != nullptr) output_->release(std::exchange(ref_, 0));
    }

private:
    AVOutput* output_ = nullptr;
    AVServiceRef ref_ = 0;
};

}  // namespace platform
