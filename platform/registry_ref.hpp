// An owned registry entry or iterator handle, released when it goes out of
// scope unless it was handed on with take().
#pragma once

#include <utility>

#include "platform/registry.hpp"

namespace platform {

class RegistryRef {
public:
    RegistryRef() noexcept = default;
    RegistryRef(Registry& registry, Handle handle) noexcept : registry_(&registry), handle_(handle) {}
    ~RegistryRef() { reset(); }

    RegistryRef(RegistryRef&& other) noexcept : registry_(other.registry_), handle_(std::exchange(other.handle_, 0)) {}
    RegistryRef& operator=(RegistryRef&& other) noexcept {
        if (this != &other) {
            reset();
            registry_ = other.registry_;
            handle_ = std::exchange(other.handle_, 0);
        }
        return *this;
    }
    RegistryRef(const RegistryRef&) = delete;
    RegistryRef& operator=(const RegistryRef&) = delete;

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != 0; }

    // Gives up ownership: the caller now releases the handle.
    Handle take() noexcept { return std::exchange(handle_, 0); }

    void reset() noexcept {
        if (handle_ != 0 && registry_ != nullptr) registry_->release(std::exchange(handle_, 0));
    }

private:
    Registry* registry_ = nullptr;
    Handle handle_ = 0;
};

}  // namespace platform
