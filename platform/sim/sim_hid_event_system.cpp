/*
 * Keeps clients, lists, services and events in one table keyed by handle and guarded by one mutex,
 * with 0 as the handle for failure. A client carries the matching description; copyServices turns
 * the profile's sensors into service objects held by a new list; a service yields events, and an
 * event yields its number. The sensors are read when the list is made, so services and their
 * events show the profile as of that moment. The caller releases clients, lists and events, while
 * services go with their list.
 */
#include "platform/sim/sim_hid_event_system.hpp"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sim {
namespace {

using platform::Handle;

constexpr std::int64_t kSensorUsagePage = 0xFF00;
constexpr std::int64_t kSensorUsage = 5;

// The service a profile sensor stands for.
pv::Value sensorProperties(const pv::Value& sensor) {
    // Stored as i32, though a client may ask with another integer type; criterionHolds evens out
    // the widths.
    return pv::Dictionary({{"PrimaryUsagePage", pv::I32(static_cast<std::int32_t>(kSensorUsagePage))},
                           {"PrimaryUsage", pv::I32(static_cast<std::int32_t>(kSensorUsage))},
                           {"LocationID", sensor.get("locationID")}});
}

bool isInteger(const pv::Value& v) { return v.isNumber() && !pv::isFloatType(v.numberType()); }

// Integers compare by value whatever their width: the caller builds its
// description from its own number types.
bool criterionHolds(const pv::Value& actual, const pv::Value& wanted) {
    if (isInteger(actual) && isInteger(wanted)) {
        // The sign is compared apart from the value. A signed -1 against an unsigned
        // 18446744073709551615 is true against false, so they differ whatever asU64 makes of -1.
        // An i32 5 and a u64 5 are both non-negative and equal as u64, so they match.
        const bool actualNegative = pv::isSignedType(actual.numberType()) && actual.asI64() < 0;
        const bool wantedNegative = pv::isSignedType(wanted.numberType()) && wanted.asI64() < 0;
        return actualNegative == wantedNegative && actual.asU64() == wanted.asU64();
    }
    // An integer against a float lands here too and is left to the value type's own equality.
    return actual == wanted;
}

// No description matches every service and one that is not a dictionary matches none. An empty
// dictionary also matches every service, since the loop finds nothing to refuse. A criterion for a
// property the service lacks fails the match.
bool matches(const pv::Value& properties, const pv::Value& matching) {
    if (matching.isNone()) return true;
    if (!matching.isDictionary()) return false;
    for (const auto& [key, wanted] : matching.entries()) {
        const pv::Value actual = properties.get(key);
        if (actual.isNone() || !criterionHolds(actual, wanted)) return false;
    }
    return true;
}

}  // namespace

struct SimHIDEventSystem::Impl {
    Impl(FaultInjector& f, std::function<pv::Value()> m) : faults(f), member(std::move(m)) {}

    struct Service {
        pv::Value properties;
        pv::Value celsius;  // a number, or none / null for no temperature event
    };
    struct List {
        std::vector<Handle> services;  // borrowed handles, gone with the list
    };
    enum class Kind { Client, List, Service, Event };
    struct Object {
        // Tells which of the members below are in use; the others keep their defaults.
        Kind kind = Kind::Client;
        pv::Value matching;  // clients
        List list;           // lists
        Service service;     // services
        Handle owner = 0;    // services: their list
        double value = 0;    // events
    };

    FaultInjector& faults;
    std::function<pv::Value()> member;
    mutable std::mutex mutex;
    std::unordered_map<Handle, Object> objects;
    // Handles are dealt out in rising order and not reused, so a released handle finds nothing
    // rather than some newer object.
    Handle nextHandle = 0x2001;

    // Call with the mutex held, and treat 0 as failure. Adding to the table may rehash it, which
    // leaves pointers from find valid but not iterators.
    Handle allocate(Object object) {
        if (nextHandle == 0) return 0;  // numbers used up: never reuse one
        const Handle h = nextHandle++;
        objects.emplace(h, std::move(object));
        return h;
    }

    // A handle of the wrong kind gives null just like an unknown one, so a list passed where a
    // client belongs is refused. The pointer is good only until its object is erased, so use it
    // under the same lock.
    Object* find(Handle h, Kind kind) {
        auto it = objects.find(h);
        return it != objects.end() && it->second.kind == kind ? &it->second : nullptr;
    }
};

SimHIDEventSystem::SimHIDEventSystem(FaultInjector& faults, std::function<pv::Value()> member)
    : impl_(std::make_unique<Impl>(faults, std::move(member))) {}

SimHIDEventSystem::~SimHIDEventSystem() = default;

HIDLiveHandles SimHIDEventSystem::live() const {
    std::lock_guard lock(impl_->mutex);
    HIDLiveHandles n;
    for (const auto& [h, o] : impl_->objects) {
        // Services are passed over: the caller borrows them and has none to give back.
        if (o.kind == Impl::Kind::Client)
            ++n.clients;
        else if (o.kind == Impl::Kind::List)
            ++n.lists;
        else if (o.kind == Impl::Kind::Event)
            ++n.events;
    }
    return n;
}

Handle SimHIDEventSystem::createClient() {
    if (impl_->faults.shouldFail("hid.createClient")) return 0;
    // The member is fetched before the mutex is taken, here and in copyServices, so the callback
    // runs outside the lock.
    if (impl_->member().get("clientFails").asBool()) return 0;
    std::lock_guard lock(impl_->mutex);
    Impl::Object client;
    client.kind = Impl::Kind::Client;
    return impl_->allocate(std::move(client));
}

// An unknown handle is ignored. A new description counts from the next copyServices on; lists
// already made keep their services.
void SimHIDEventSystem::setMatching(Handle client, const pv::Value& matching) {
    std::lock_guard lock(impl_->mutex);
    // The client keeps its own copy: the caller may change its description later.
    if (Impl::Object* c = impl_->find(client, Impl::Kind::Client)) c->matching = matching.deepCopy();
}

Handle SimHIDEventSystem::copyServices(Handle client) {
    if (impl_->faults.shouldFail("hid.copyServices")) return 0;
    const pv::Value member = impl_->member();
    if (member.get("servicesFail").asBool()) return 0;
    const pv::Value sensors = member.get("temperatureSensors");
    std::lock_guard lock(impl_->mutex);
    const Impl::Object* c = impl_->find(client, Impl::Kind::Client);
    if (c == nullptr) return 0;
    const pv::Value matching = c->matching;
    Impl::Object list;
    list.kind = Impl::Kind::List;
    // The list goes in first because each service records its handle as owner. In a fresh system
    // with a client at 0x2001 and two matching sensors, the list gets 0x2002 and the services
    // 0x2003 and 0x2004.
    const Handle listHandle = impl_->allocate(std::move(list));
    if (listHandle == 0) return 0;
    for (const pv::Value& sensor : sensors.elements()) {
        Impl::Object service;
        service.kind = Impl::Kind::Service;
        service.service.properties = sensorProperties(sensor);
        service.service.celsius = sensor.get("celsius");
        service.owner = listHandle;
        if (!matches(service.service.properties, matching)) continue;
        const Handle s = impl_->allocate(std::move(service));
        // The local list was moved into the table, so the handles must be added to the stored one.
        if (s != 0) impl_->objects.at(listHandle).list.services.push_back(s);
    }
    // A list without services is still a live object with a handle of its own; 0 is kept for
    // failure, and the caller must release the empty list too.
    return listHandle;
}

std::size_t SimHIDEventSystem::serviceCount(Handle list) {
    std::lock_guard lock(impl_->mutex);
    const Impl::Object* l = impl_->find(list, Impl::Kind::List);
    return l != nullptr ? l->list.services.size() : 0;
}

// The handle is borrowed and stops working once the list is released. An index at or past the
// count gives 0.
Handle SimHIDEventSystem::serviceAt(Handle list, std::size_t index) {
    std::lock_guard lock(impl_->mutex);
    const Impl::Object* l = impl_->find(list, Impl::Kind::List);
    if (l == nullptr || index >= l->list.services.size()) return 0;
    return l->list.services[index];
}

pv::Value SimHIDEventSystem::copyServiceProperty(Handle service, std::string_view key) {
    if (impl_->faults.shouldFail("hid.copyServiceProperty")) return {};
    std::lock_guard lock(impl_->mutex);
    const Impl::Object* s = impl_->find(service, Impl::Kind::Service);
    return s != nullptr ? s->service.properties.get(key) : pv::Value();
}

// The event takes its own copy of the number, so it stays readable after the list and its services
// are released. A sensor whose temperature is missing or null has no event and gives 0.
Handle SimHIDEventSystem::copyServiceEvent(Handle service, std::int64_t type) {
    if (impl_->faults.shouldFail("hid.copyServiceEvent")) return 0;
    std::lock_guard lock(impl_->mutex);
    const Impl::Object* s = impl_->find(service, Impl::Kind::Service);
    if (s == nullptr || type != platform::kHIDEventTypeTemperature || !s->service.celsius.isNumber()) return 0;
    Impl::Object event;
    event.kind = Impl::Kind::Event;
    event.value = s->service.celsius.asF64();
    return impl_->allocate(std::move(event));
}

// An unknown event or another field reads as 0.0, which the caller cannot tell from a true reading
// of zero degrees.
double SimHIDEventSystem::eventFloatValue(Handle event, std::uint32_t field) {
    std::lock_guard lock(impl_->mutex);
    const Impl::Object* e = impl_->find(event, Impl::Kind::Event);
    return e != nullptr && field == platform::kHIDEventFieldTemperatureLevel ? e->value : 0.0;
}

// A list takes its services with it; a service is no object of its own to give back.
void SimHIDEventSystem::release(Handle object) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->objects.find(object);
    // A service handle is left alone here; erasing it would leave its list holding a handle that
    // finds nothing.
    if (it == impl_->objects.end() || it->second.kind == Impl::Kind::Service) return;
    if (it->second.kind == Impl::Kind::List) {
        // The services go before the list, whose vector names them. Erasing other entries of an
        // unordered_map does not disturb the iterator in use here.
        for (Handle s : it->second.list.services) impl_->objects.erase(s);
    }
    impl_->objects.erase(object);
}

}  // namespace sim
