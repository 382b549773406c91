// The simulated I/O registry: entries in the order they were added, handles
// counted so that tests can tell when a caller forgot to give one back, and
// connections that hand method calls to the entry's driver.
//
// Iterators take their list of entries when they are created and again when
// they are reset. An entry added later is therefore seen after a reset, and
// adding one marks every live iterator as no longer valid, the way a registry
// that changed under an iterator is reported.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#include "platform/sim/sim_registry.hpp"
#include "pv/utf8.hpp"

namespace sim {
namespace {

using platform::Handle;
using platform::kErrorBadArgument;
using platform::kErrorGeneral;
using platform::kErrorNoMemory;
using platform::kErrorNotOpen;
using platform::kErrorUnsupported;
using platform::kSuccess;

constexpr Handle kFirstHandle = 0x1001;
constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

// A name a matching description can be made from: present and valid UTF-8.
bool usableName(std::string_view name) { return !name.empty() && pv::isValidUtf8(name); }

bool nameMatches(const std::string& nodeName, const pv::Value& criterion) {
    if (nodeName.empty()) return false;
    if (criterion.isString()) return criterion.str() == nodeName;
    if (criterion.isArray()) {
        return std::any_of(criterion.elements().begin(), criterion.elements().end(),
                           [&](const pv::Value& v) { return v.isString() && v.str() == nodeName; });
    }
    if (criterion.isDictionary()) return criterion.contains(nodeName);
    return false;
}

// A buffer with room but no memory behind it would have a driver write
// through a null pointer.
template <typename Size> bool unusableOutput(const void* output, const Size* size) {
    if (output != nullptr) return size == nullptr;
    return size != nullptr && *size != 0;
}

// An output size or count that the caller passes in. The driver is handed a
// copy, and the caller gets back at most the room it offered, whatever the
// driver claims.
template <typename Size> class CappedOutput {
public:
    explicit CappedOutput(Size* size) : size_(size), capacity_(size != nullptr ? *size : 0), written_(capacity_) {}
    Size* forDriver() noexcept { return size_ != nullptr ? &written_ : nullptr; }
    void finish() noexcept {
        if (size_ != nullptr) *size_ = std::min(written_, capacity_);
    }
    void clear() noexcept {
        if (size_ != nullptr) *size_ = 0;
    }

private:
    Size* size_;
    Size capacity_;
    Size written_;
};

// Drivers are simulations written in C++; one that throws must not take the
// caller down with it.
template <typename Call> Status guarded(Call&& call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return kErrorNoMemory;
    } catch (...) {
        return kErrorGeneral;
    }
}

}  // namespace

struct SimRegistry::Impl {
    explicit Impl(FaultInjector& f) : faults(f) {}

    struct Entry {
        std::string id;
        std::string className;
        std::string name;
        std::vector<std::string> planes;
        std::size_t parent = kNoParent;
        std::vector<std::size_t> children;  // in the order they were added
        pv::Value properties;               // always a dictionary
        std::shared_ptr<Driver> driver;

        bool inPlane(std::string_view plane) const {
            return std::find(planes.begin(), planes.end(), plane) != planes.end();
        }
    };

    struct Iterator {
        // Over a plane, or over the services matching a description.
        std::string plane;
        bool recursive = false;
        pv::Value matching;
        std::vector<std::size_t> items;
        std::size_t next = 0;
        bool changed = false;
    };

    enum class Kind { Entry, Iterator, Connection };

    struct Record {
        Kind kind = Kind::Entry;
        std::size_t entry = 0;  // entries and connections
        std::unique_ptr<Iterator> iterator;
        std::shared_ptr<Driver> driver;  // connections
    };

    FaultInjector& faults;
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> byId;
    std::unordered_map<Handle, Record> handles;
    Handle nextHandle = kFirstHandle;

    // A new handle number, never one handed out before; 0 once the numbers
    // are used up rather than a reused one.
    Handle allocate(Record record) {
        if (nextHandle == 0) return 0;
        const Handle h = nextHandle++;
        handles.emplace(h, std::move(record));
        return h;
    }

    Handle allocateEntry(std::size_t index) {
        Record r;
        r.kind = Kind::Entry;
        r.entry = index;
        return allocate(std::move(r));
    }

    Record* find(Handle h, Kind kind) {
        auto it = handles.find(h);
        return it != handles.end() && it->second.kind == kind ? &it->second : nullptr;
    }

    const Entry* entryOf(Handle h) {
        const Record* r = find(h, Kind::Entry);
        return r != nullptr ? &entries[r->entry] : nullptr;
    }

    bool knownPlane(std::string_view plane) const {
        if (plane == platform::kServicePlane || plane == platform::kDeviceTreePlane) return true;
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.inPlane(plane); });
    }

    static bool matches(const Entry& e, const pv::Value& matching) {
        if (!matching.isDictionary() || !e.inPlane(platform::kServicePlane)) return false;
        if (pv::Value c = matching.get(platform::kClassMatchKey)) {
            if (!c.isString() || c.str() != e.className) return false;
        }
        if (pv::Value n = matching.get(platform::kNameMatchKey)) {
            if (!nameMatches(e.name, n)) return false;
        }
        if (pv::Value p = matching.get(platform::kPropertyMatchKey)) {
            if (!p.isDictionary()) return false;
            for (const auto& [key, wanted] : p.entries()) {
                if (!(e.properties.get(key) == wanted)) return false;
            }
        }
        if (pv::Value l = matching.get(platform::kLocationMatchKey)) {
            if (!(e.properties.get(platform::kLocationMatchKey) == l)) return false;
        }
        // Any other criterion is a property the entry must carry with that value.
        for (const auto& [key, wanted] : matching.entries()) {
            if (key == platform::kClassMatchKey || key == platform::kNameMatchKey ||
                key == platform::kPropertyMatchKey) {
                continue;
            }
            if (!(e.properties.get(key) == wanted)) return false;
        }
        return true;
    }

    std::vector<std::size_t> matchingEntries(const pv::Value& matching) const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (matches(entries[i], matching)) out.push_back(i);
        }
        return out;
    }

    // Depth first from the plane's roots; an entry whose parent is not in the
    // plane is a root of it. Walked with a stack of its own, because a
    // profile may nest entries deeper than a call stack goes.
    std::vector<std::size_t> planeEntries(std::string_view plane, bool recursive) const {
        std::vector<std::size_t> out;
        std::vector<std::size_t> pending;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (!e.inPlane(plane)) continue;
            if (e.parent != kNoParent && entries[e.parent].inPlane(plane)) continue;
            if (!recursive) {
                out.push_back(i);
                continue;
            }
            pending.push_back(i);
            while (!pending.empty()) {
                const std::size_t at = pending.back();
                pending.pop_back();
                out.push_back(at);
                const auto& children = entries[at].children;
                for (auto c = children.rbegin(); c != children.rend(); ++c) {
                    if (entries[*c].inPlane(plane)) pending.push_back(*c);
                }
            }
        }
        return out;
    }

    void collect(Iterator& it) const {
        it.items = it.matching ? matchingEntries(it.matching) : planeEntries(it.plane, it.recursive);
        it.next = 0;
        it.changed = false;
    }

    Handle allocateIterator(Iterator it) {
        collect(it);
        Record r;
        r.kind = Kind::Iterator;
        r.iterator = std::make_unique<Iterator>(std::move(it));
        return allocate(std::move(r));
    }

    void markChanged() {
        for (auto& [h, r] : handles) {
            if (r.kind == Kind::Iterator) r.iterator->changed = true;
        }
    }

    // The driver a method call goes to, after the checks every call makes
    // first; null with `refused` set when the call goes no further.
    std::shared_ptr<Driver> callee(std::string_view what, Handle connection, bool unusable, Status& refused) {
        if (faults.shouldFail(what)) {
            refused = faults.status;
            return nullptr;
        }
        if (unusable) {
            refused = kErrorBadArgument;
            return nullptr;
        }
        std::lock_guard lock(mutex);
        const Record* r = find(connection, Kind::Connection);
        std::shared_ptr<Driver> driver = r != nullptr ? r->driver : nullptr;
        if (!driver) refused = kErrorNotOpen;
        return driver;
    }
};

SimRegistry::SimRegistry(FaultInjector& faults) : impl_(std::make_unique<Impl>(faults)) {}

SimRegistry::~SimRegistry() = default;

diag::Status SimRegistry::addEntry(EntryDescriptor descriptor) {
    auto fail = [](std::string why) { return diag::Status::described(diag::Reason::BadInput, {}, std::move(why)); };
    if (descriptor.properties && !descriptor.properties.isDictionary()) return fail("properties are not a dictionary");
    std::lock_guard lock(impl_->mutex);
    if (!descriptor.id.empty() && impl_->byId.count(descriptor.id) != 0)
        return fail("duplicate id \"" + descriptor.id + "\"");
    std::size_t parent = kNoParent;
    if (!descriptor.parent.empty()) {
        auto it = impl_->byId.find(descriptor.parent);
        if (it == impl_->byId.end()) return fail("unknown parent \"" + descriptor.parent + "\"");
        parent = it->second;
    }
    Impl::Entry e;
    e.id = std::move(descriptor.id);
    e.className = std::move(descriptor.className);
    e.name = std::move(descriptor.name);
    e.planes = std::move(descriptor.planes);
    e.parent = parent;
    e.properties = descriptor.properties ? std::move(descriptor.properties) : pv::Dictionary();
    e.driver = std::move(descriptor.driver);
    const std::size_t index = impl_->entries.size();
    if (!e.id.empty()) impl_->byId.emplace(e.id, index);
    if (parent != kNoParent) impl_->entries[parent].children.push_back(index);
    impl_->entries.push_back(std::move(e));
    impl_->markChanged();
    return {};
}

bool SimRegistry::hasEntry(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->byId.count(id) != 0;
}

bool SimRegistry::setProperty(std::string_view id, std::string_view key, pv::Value value) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->byId.find(std::string(id));
    if (it == impl_->byId.end()) return false;
    impl_->entries[it->second].properties.set(key, std::move(value));
    return true;
}

void SimRegistry::markChanged() {
    std::lock_guard lock(impl_->mutex);
    impl_->markChanged();
}

LiveHandles SimRegistry::live() const {
    std::lock_guard lock(impl_->mutex);
    LiveHandles n;
    for (const auto& [h, r] : impl_->handles) {
        switch (r.kind) {
            case Impl::Kind::Entry: ++n.entries; break;
            case Impl::Kind::Iterator: ++n.iterators; break;
            case Impl::Kind::Connection: ++n.connections; break;
        }
    }
    return n;
}

std::vector<std::string> SimRegistry::describeLive() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<Handle> order;
    for (const auto& [h, r] : impl_->handles) order.push_back(h);
    std::sort(order.begin(), order.end());
    std::vector<std::string> lines;
    for (Handle h : order) {
        const Impl::Record& r = impl_->handles.at(h);
        char number[16];
        std::snprintf(number, sizeof number, "0x%x", static_cast<unsigned>(h));
        auto describeEntry = [&](const Impl::Entry& e) {
            std::string s = "class \"" + e.className + "\"";
            if (!e.name.empty()) s += ", name \"" + e.name + "\"";
            if (!e.id.empty()) s += ", id \"" + e.id + "\"";
            return s;
        };
        switch (r.kind) {
            case Impl::Kind::Entry:
                lines.push_back(std::string("entry ") + number + " (" + describeEntry(impl_->entries[r.entry]) + ")");
                break;
            case Impl::Kind::Connection:
                lines.push_back(std::string("connection ") + number + " (" + describeEntry(impl_->entries[r.entry]) +
                                ")");
                break;
            case Impl::Kind::Iterator: {
                const Impl::Iterator& it = *r.iterator;
                std::string what = it.matching ? "matching " + it.matching.describe()
                                               : "plane \"" + it.plane + "\"" + (it.recursive ? ", recursive" : "");
                lines.push_back(std::string("iterator ") + number + " (" + what + ")");
                break;
            }
        }
    }
    return lines;
}

pv::Value SimRegistry::serviceMatching(std::string_view className) {
    if (impl_->faults.shouldFail("registry.serviceMatching")) return {};
    if (!usableName(className)) return {};
    return pv::Dictionary({{platform::kClassMatchKey, pv::String(className)}});
}

pv::Value SimRegistry::serviceNameMatching(std::string_view nodeName) {
    if (impl_->faults.shouldFail("registry.serviceNameMatching")) return {};
    if (!usableName(nodeName)) return {};
    return pv::Dictionary({{platform::kNameMatchKey, pv::String(nodeName)}});
}

platform::Handle SimRegistry::getMatchingService(const pv::Value& matching) {
    if (impl_->faults.shouldFail("registry.getMatchingService")) return 0;
    std::lock_guard lock(impl_->mutex);
    for (std::size_t i = 0; i < impl_->entries.size(); ++i) {
        if (Impl::matches(impl_->entries[i], matching)) return impl_->allocateEntry(i);
    }
    return 0;
}

Status SimRegistry::getMatchingServices(const pv::Value& matching, platform::Handle& iterator) {
    iterator = 0;
    if (impl_->faults.shouldFail("registry.getMatchingServices")) return impl_->faults.status;
    if (!matching) return kErrorBadArgument;
    Impl::Iterator it;
    // A description that is not a dictionary matches nothing. It is kept as
    // the null value, which still marks the iterator as a matching one.
    it.matching = matching.isDictionary() ? matching.deepCopy() : pv::Null();
    std::lock_guard lock(impl_->mutex);
    iterator = impl_->allocateIterator(std::move(it));
    return iterator != 0 ? kSuccess : kErrorNoMemory;
}

Status SimRegistry::createIterator(std::string_view plane, bool recursive, platform::Handle& iterator) {
    iterator = 0;
    if (impl_->faults.shouldFail("registry.createIterator")) return impl_->faults.status;
    std::lock_guard lock(impl_->mutex);
    if (plane.empty() || !impl_->knownPlane(plane)) return kErrorBadArgument;
    Impl::Iterator it;
    it.plane = std::string(plane);
    it.recursive = recursive;
    iterator = impl_->allocateIterator(std::move(it));
    return iterator != 0 ? kSuccess : kErrorNoMemory;
}

platform::Handle SimRegistry::iteratorNext(platform::Handle iterator) {
    std::lock_guard lock(impl_->mutex);
    Impl::Record* r = impl_->find(iterator, Impl::Kind::Iterator);
    if (r == nullptr) return 0;
    Impl::Iterator& it = *r->iterator;
    if (it.next >= it.items.size()) return 0;
    const Handle h = impl_->allocateEntry(it.items[it.next]);
    if (h != 0) ++it.next;
    return h;
}

bool SimRegistry::iteratorIsValid(platform::Handle iterator) {
    std::lock_guard lock(impl_->mutex);
    const Impl::Record* r = impl_->find(iterator, Impl::Kind::Iterator);
    return r != nullptr && !r->iterator->changed;
}

void SimRegistry::iteratorReset(platform::Handle iterator) {
    std::lock_guard lock(impl_->mutex);
    if (Impl::Record* r = impl_->find(iterator, Impl::Kind::Iterator)) impl_->collect(*r->iterator);
}

pv::Value SimRegistry::copyProperty(platform::Handle entry, std::string_view key) {
    if (impl_->faults.shouldFail("registry.copyProperty")) return {};
    std::lock_guard lock(impl_->mutex);
    const Impl::Entry* e = impl_->entryOf(entry);
    return e != nullptr ? e->properties.get(key) : pv::Value();
}

// The entry itself, then (when recursive) each parent for as long as the
// chain stays in the plane: a parent outside the plane is no parent in it.
pv::Value SimRegistry::searchProperty(platform::Handle entry, std::string_view plane, std::string_view key,
                                      bool recursive) {
    if (impl_->faults.shouldFail("registry.searchProperty")) return {};
    std::lock_guard lock(impl_->mutex);
    const Impl::Record* r = impl_->find(entry, Impl::Kind::Entry);
    if (r == nullptr || plane.empty() || !impl_->knownPlane(plane)) return {};
    std::size_t at = r->entry;
    while (true) {
        const Impl::Entry& e = impl_->entries[at];
        if (pv::Value v = e.properties.get(key)) return v;
        if (!recursive || e.parent == kNoParent || !e.inPlane(plane)) return {};
        at = e.parent;
        if (!impl_->entries[at].inPlane(plane)) return {};
    }
}

std::string SimRegistry::className(platform::Handle entry) {
    std::lock_guard lock(impl_->mutex);
    const Impl::Entry* e = impl_->entryOf(entry);
    return e != nullptr ? e->className : std::string();
}

std::string SimRegistry::nodeName(platform::Handle entry) {
    std::lock_guard lock(impl_->mutex);
    const Impl::Entry* e = impl_->entryOf(entry);
    return e != nullptr ? e->name : std::string();
}

platform::Handle SimRegistry::retain(platform::Handle entry) {
    std::lock_guard lock(impl_->mutex);
    const Impl::Record* r = impl_->find(entry, Impl::Kind::Entry);
    return r != nullptr ? impl_->allocateEntry(r->entry) : 0;
}

// Connections are given back with close(), not here. A failure injected by
// name is reported, but the handle goes all the same, as with close().
Status SimRegistry::release(platform::Handle object) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->handles.find(object);
    if (it == impl_->handles.end() || it->second.kind == Impl::Kind::Connection) return kErrorBadArgument;
    impl_->handles.erase(it);
    return impl_->faults.shouldFailByName("registry.release") ? impl_->faults.status : kSuccess;
}

Status SimRegistry::open(platform::Handle service, std::uint32_t type, platform::Handle& connection) {
    connection = 0;
    if (impl_->faults.shouldFail("registry.open")) return impl_->faults.status;
    std::size_t entry = 0;
    std::shared_ptr<Driver> driver;
    {
        std::lock_guard lock(impl_->mutex);
        const Impl::Record* r = impl_->find(service, Impl::Kind::Entry);
        if (r == nullptr) return kErrorBadArgument;
        entry = r->entry;
        driver = impl_->entries[entry].driver;
    }
    if (!driver) return kErrorUnsupported;
    // The driver runs without the lock held, so that it may use the registry.
    const Status s = guarded([&] { return driver->open(type); });
    if (s != kSuccess) return s;
    Impl::Record r;
    r.kind = Impl::Kind::Connection;
    r.entry = entry;
    r.driver = std::move(driver);
    std::lock_guard lock(impl_->mutex);
    connection = impl_->allocate(std::move(r));
    return connection != 0 ? kSuccess : kErrorNoMemory;
}

// An injected failure is reported, but the connection ends all the same: no
// caller retries a close, and a failed one must not leave a handle behind.
Status SimRegistry::close(platform::Handle connection) {
    const bool injected = impl_->faults.shouldFail("registry.close");
    std::shared_ptr<Driver> driver;
    bool isConnection = false;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->handles.find(connection);
        isConnection = it != impl_->handles.end() && it->second.kind == Impl::Kind::Connection;
        if (isConnection) {
            driver = std::move(it->second.driver);
            impl_->handles.erase(it);
        }
    }
    // Told without the lock held, like every other driver call.
    if (driver) {
        guarded([&] {
            driver->close();
            return kSuccess;
        });
    }
    if (injected) return impl_->faults.status;
    return isConnection ? kSuccess : kErrorBadArgument;
}

Status SimRegistry::callStructMethod(platform::Handle connection, std::uint32_t selector,
                                     std::span<const std::uint8_t> input, void* output, std::size_t* outputSize) {
    CappedOutput size(outputSize);
    Status refused = kSuccess;
    const std::shared_ptr<Driver> driver =
        impl_->callee("registry.callStructMethod", connection, unusableOutput(output, outputSize), refused);
    if (!driver) {
        size.clear();
        return refused;
    }
    const Status s = guarded([&] { return driver->callStruct(selector, input, output, size.forDriver()); });
    size.finish();
    return s;
}

Status SimRegistry::callScalarMethod(platform::Handle connection, std::uint32_t selector,
                                     std::span<const std::uint64_t> input, std::uint64_t* output,
                                     std::uint32_t* outputCount) {
    CappedOutput count(outputCount);
    Status refused = kSuccess;
    const std::shared_ptr<Driver> driver =
        impl_->callee("registry.callScalarMethod", connection, unusableOutput(output, outputCount), refused);
    if (!driver) {
        count.clear();
        return refused;
    }
    const Status s = guarded([&] { return driver->callScalar(selector, input, output, count.forDriver()); });
    count.finish();
    return s;
}

Status SimRegistry::callMethod(platform::Handle connection, std::uint32_t selector,
                               std::span<const std::uint64_t> scalarInput, std::span<const std::uint8_t> structInput,
                               std::uint64_t* scalarOutput, std::uint32_t* scalarOutputCount, void* structOutput,
                               std::size_t* structOutputSize) {
    CappedOutput count(scalarOutputCount);
    CappedOutput size(structOutputSize);
    const bool unusable =
        unusableOutput(scalarOutput, scalarOutputCount) || unusableOutput(structOutput, structOutputSize);
    Status refused = kSuccess;
    const std::shared_ptr<Driver> driver = impl_->callee("registry.callMethod", connection, unusable, refused);
    if (!driver) {
        count.clear();
        size.clear();
        return refused;
    }
    const Status s = guarded([&] {
        return driver->callMethod(selector, scalarInput, structInput, scalarOutput, count.forDriver(), structOutput,
                                  size.forDriver());
    });
    count.finish();
    size.finish();
    return s;
}

}  // namespace sim
