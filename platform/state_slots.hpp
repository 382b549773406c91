// What the layers above the platform keep between calls, owned by the
// platform instance they run against. The platform knows nothing of what the
// slots hold: each upper layer keys its own slot by a type of its own, and the
// slot is made empty (default-constructed) the first time it is asked for.
//
// A new platform starts with no slots; reset() drops them all, so that the
// next call of every layer starts as in a fresh process.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace platform {

class StateSlots {
public:
    StateSlots() = default;
    StateSlots(const StateSlots&) = delete;
    StateSlots& operator=(const StateSlots&) = delete;

    // The slot of type T, made empty on first use. Shared: a caller that keeps
    // the pointer keeps the slot alive even across a reset.
    template <typename T> std::shared_ptr<T> slot() {
        std::lock_guard lock(mutex_);
        std::shared_ptr<void>& held = slots_[std::type_index(typeid(T))];
        if (!held) held = std::make_shared<T>();
        return std::static_pointer_cast<T>(held);
    }

    // Drops the slot of type T, if made; the next slot<T>() makes it anew.
    template <typename T> void drop() {
        std::shared_ptr<void> dropped;
        std::lock_guard lock(mutex_);
        const auto found = slots_.find(std::type_index(typeid(T)));
        if (found == slots_.end()) return;
        dropped = std::move(found->second);
        slots_.erase(found);
        // `dropped` goes after the lock: it is declared before the guard.
    }

    // Drops every slot. The slots themselves go outside the lock: their
    // destructors may ask the platform for something.
    void reset() {
        std::unordered_map<std::type_index, std::shared_ptr<void>> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped = std::exchange(slots_, {});
        }
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace platform
