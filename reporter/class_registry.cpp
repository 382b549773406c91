/*
 * Keeps class factories in a vector in registration order, beside a hash index from name to vector
 * position, with one mutex guarding both. Adding and removing change the two together, so an index
 * value stays the position of its entry. Instances are made by copying the factory out under the
 * lock and running the copy after it is released.
 */
#include "reporter/class_registry.hpp"

#include "reporter/component_base.hpp"

namespace diag {

ClassRegistry& ClassRegistry::shared() {
    static ClassRegistry registry;
    return registry;
}

ClassRegistry::ClassRegistry() { registerClass<ComponentBase>("ComponentBase"); }

bool ClassRegistry::add(ClassEntry entry) {
    // Has to come before the check below, which would otherwise refuse an entry with only
    // createReporter. The lambda holds its own copy of the factory, so it survives the move of
    // `entry`.
    if (!entry.create && entry.createReporter) {
        entry.create = [make = entry.createReporter] { return std::shared_ptr<void>(make()); };
    }
    if (entry.name.empty() || !entry.create) return false;
    std::lock_guard lock(mutex_);
    if (index_.contains(entry.name)) return false;
    // The size before push_back is the new entry's position: with two entries stored, the third
    // gets 2. The name is copied here, before `entry` is moved from.
    index_.emplace(entry.name, entries_.size());
    entries_.push_back(std::move(entry));
    return true;
}

bool ClassRegistry::remove(std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(name);
    if (it == index_.end()) return false;
    const std::size_t position = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Closes the gap left by the erase: removing position 1 of 0, 1, 2 turns 2 into 1 and leaves 0
    // alone.
    for (auto& [entryName, at] : index_) {
        if (at > position) --at;
    }
    return true;
}

const ClassEntry* ClassRegistry::find(std::string_view name) const {
    const auto it = index_.find(name);
    // The pointer is good only while the lock is held, since a later add or remove can move the
    // entries.
    return it == index_.end() ? nullptr : &entries_[it->second];
}

bool ClassRegistry::contains(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return find(name) != nullptr;
}

bool ClassRegistry::conformsToRHReporter(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const ClassEntry* entry = find(name);
    return entry != nullptr && entry->conformsToRHReporter();
}

template <typename T>
std::shared_ptr<T> ClassRegistry::instantiate(std::string_view name,
                                              std::function<std::shared_ptr<T>()> ClassEntry::*member) const {
    std::function<std::shared_ptr<T>()> factory;
    {
        std::lock_guard lock(mutex_);
        const ClassEntry* entry = find(name);
        if (entry == nullptr || !(entry->*member)) return nullptr;
        factory = entry->*member;
    }
    // Outside the lock: an initialiser may itself look at the registry.
    return factory();
}

std::shared_ptr<RHReporter> ClassRegistry::createReporter(std::string_view name) const {
    return instantiate(name, &ClassEntry::createReporter);
}

std::shared_ptr<void> ClassRegistry::create(std::string_view name) const {
    return instantiate(name, &ClassEntry::create);
}

std::vector<std::string> ClassRegistry::classNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const ClassEntry& entry : entries_) names.push_back(entry.name);
    return names;
}

std::vector<std::string> ClassRegistry::reporterClassNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const ClassEntry& entry : entries_) {
        if (entry.conformsToRHReporter()) names.push_back(entry.name);
    }
    return names;
}

}  // namespace diag
