#include "platform/platform.hpp"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& currentMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Platform>& currentSlot() {
    static std::shared_ptr<Platform> slot;
    return slot;
}

// The accessors hand out references. Each thread keeps the last service it
// was given alive, so that a reference stays usable even when another thread
// installs a new platform while it is being used.
template <typename Service> Service& pinned(std::shared_ptr<Service> Platform::*member) {
    thread_local std::shared_ptr<Service> pin;
    std::shared_ptr<Platform> p = current();
    pin = p ? (*p).*member : nullptr;
    return pin ? *pin : Service::standIn();
}

}  // namespace

void setCurrent(std::shared_ptr<Platform> p) {
    std::shared_ptr<Platform> previous;
    {
        std::lock_guard lock(currentMutex());
        previous = std::exchange(currentSlot(), std::move(p));
    }
    // The old platform is let go outside the lock: its services may log while
    // they shut down.
}

std::shared_ptr<Platform> current() {
    std::lock_guard lock(currentMutex());
    return currentSlot();
}

StateSlots& currentStateSlots() {
    std::shared_ptr<Platform> p = current();
    if (p && p->state) {
        // Kept alive by this thread until its next call, like the services.
        thread_local std::shared_ptr<StateSlots> pin;
        pin = p->state;
        return *pin;
    }
    static StateSlots processSlots;
    return processSlots;
}

void resetState() { currentStateSlots().reset(); }

#define DIAG_PLATFORM_SERVICE(Type, member, StandIn) \
    Type& member() { return pinned(&Platform::member); }
#include "platform/services.def"
#undef DIAG_PLATFORM_SERVICE

}  // namespace platform
