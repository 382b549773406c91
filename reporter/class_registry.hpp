// The reporter classes of the process, by name. The controller turns a
// component identity into a class name and looks it up here.
//
// Registration is explicit: a registrar object in a static library would be
// dropped by the linker when nothing refers to its file. ComponentBase is
// registered by the registry itself; the component classes are registered by
// diag::registerComponentClasses() (components/component_classes.hpp).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "reporter/rh_reporter.hpp"

namespace diag {

struct ClassEntry {
    std::string name;
    // The class's plain initialiser, for any class.
    std::function<std::shared_ptr<void>()> create;
    // The same initialiser seen through the reporter protocol; empty when the
    // class does not conform to RHReporter.
    std::function<std::shared_ptr<RHReporter>()> createReporter;

    bool conformsToRHReporter() const noexcept { return static_cast<bool>(createReporter); }
};

class ClassRegistry {
public:
    // The process's registry. Every registry starts with ComponentBase in it.
    static ClassRegistry& shared();

    ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // Registers T under `name`, created with its plain initialiser. Whether it
    // conforms to RHReporter follows from its type. False when the name is
    // already taken: the first registration stays.
    template <typename T> bool registerClass(std::string name) {
        static_assert(std::is_default_constructible_v<T>, "a registered class needs a plain initialiser");
        ClassEntry entry;
        entry.name = std::move(name);
        entry.create = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
        if constexpr (std::is_base_of_v<RHReporter, T>) {
            entry.createReporter = [] { return std::shared_ptr<RHReporter>(std::make_shared<T>()); };
        }
        return add(std::move(entry));
    }

    // Registers an entry made by hand; one with only createReporter gets the
    // same initialiser as create. False when its name is empty, it has no
    // initialiser, or the name is taken.
    bool add(ClassEntry entry);

    // Takes a registration back, for a caller that registered a class only
    // for a while; the others keep their order. False for a name that is not
    // registered.
    bool remove(std::string_view name);

    bool contains(std::string_view name) const;
    // False for a name that is not registered.
    bool conformsToRHReporter(std::string_view name) const;
    // A new instance of a registered class that conforms; null otherwise.
    std::shared_ptr<RHReporter> createReporter(std::string_view name) const;
    // A new instance of any registered class; null when the name is unknown.
    std::shared_ptr<void> create(std::string_view name) const;

    // Every registered name, in registration order.
    std::vector<std::string> classNames() const;
    // The names of the classes that conform to RHReporter, in registration order.
    std::vector<std::string> reporterClassNames() const;

private:
    const ClassEntry* find(std::string_view name) const;  // caller holds mutex_
    // A new instance from the entry's initialiser `member`, which is run
    // outside the lock; null when the name or the initialiser is missing.
    template <typename T> std::shared_ptr<T> instantiate(std::string_view name,
                                                         std::function<std::shared_ptr<T>()> ClassEntry::*member) const;

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    mutable std::mutex mutex_;
    std::vector<ClassEntry> entries_;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
};

}  // namespace diag
