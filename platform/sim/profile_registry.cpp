// The "registry" member of a device profile: entries in order, each parent
// named before its children, each driver built by its kind's factory.
#include <iterator>

#include "platform/sim/profile_check.hpp"
#include "platform/sim/profile_members.hpp"

namespace sim {

namespace {

// Keeps the planes in the order given. An empty array is refused, so an entry gets planes from
// here only if it names at least one.
diag::Result<std::vector<std::string>> readPlanes(const pv::Value& v, const ProfilePath& path) {
    diag::Status check;
    if (!(check = checkArray(v, path))) return check;
    if (v.count() == 0) return failAt(path, "expected one or more of \"IOService\", \"IODeviceTree\"");
    std::vector<std::string> planes;
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value plane = v.at(i);
        const ProfilePath at = path / i;
        if (!(check = checkString(plane, at))) return check;
        if (plane.str() != platform::kServicePlane && plane.str() != platform::kDeviceTreePlane) {
            return failAt(at, "unknown plane \"" + plane.str() + "\" (expected \"IOService\" or \"IODeviceTree\")");
        }
        // Only two names get past the check above, so this list never holds more than two and a
        // linear scan is enough.
        for (const std::string& seen : planes) {
            if (seen == plane.str()) return failAt(at, "plane \"" + plane.str() + "\" given twice");
        }
        planes.push_back(plane.str());
    }
    return planes;
}

// Looks up the factory by "kind" and hands it the whole dictionary. On success the pointer is
// never null, so loadEntry can store it unchecked.
diag::Result<std::shared_ptr<Driver>> makeDriver(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkDictionary(v, path)) || !(check = checkRequired(v, path, "kind"))) return check;
    const pv::Value kind = v.get("kind");
    const ProfilePath kindPath = path / "kind";
    if (!(check = checkString(kind, kindPath))) return check;
    const DriverKind* found = findDriverKind(kind.str());
    // A kind that is listed but has no factory is reported the same way as one that is not listed.
    if (found == nullptr || !found->make) return failAt(kindPath, "unknown driver kind \"" + kind.str() + "\"");
    diag::Result<std::shared_ptr<Driver>> driver = found->make(DriverDescriptor{v, path, context.readFile});
    if (!driver) {
        // The factory names the place itself; make sure the line still says where.
        const diag::Status& why = driver.status();
        // With what() empty the status has no place to show. Its reason and detail are kept and
        // the driver's path is added; with no detail either, a general message stands in.
        if (why.what().empty()) {
            if (why.detail().empty()) return failAt(path, "the \"" + kind.str() + "\" driver could not be built");
            return diag::Status::described(why.reason(), path.str(), why.detail());
        }
        return driver;
    }
    // A factory can also succeed with a null pointer. Letting that through would add an entry
    // without a driver, and open() on it would return kErrorUnsupported instead of the profile
    // failing to load.
    if (*driver == nullptr) return failAt(path, "the \"" + kind.str() + "\" driver could not be built");
    return driver;
}

constexpr std::string_view kEntryMembers[] = {"id", "class", "name", "planes", "parent", "properties", "driver"};
// These index the slots read through kEntryMembers, so both lists must keep the same order.
// Swapping "class" and "name" in one alone would exchange the two values.
enum EntryMember : std::size_t { kId, kClass, kName, kPlanes, kParent, kProperties, kDriver };

// The ids seen so far are the registry's own: an entry that failed was never added.
diag::Status loadEntry(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    const SimRegistry& registry = context.device.registry();
    diag::Status check;
    ObjectMembers<std::size(kEntryMembers)> m;
    if (!(check = readObject(v, path, kEntryMembers, m)) || !(check = checkPresent(m[kId], path, "id"))) {
        return check;
    }
    EntryDescriptor descriptor;
    const pv::Value& id = m[kId];
    const ProfilePath idPath = path / "id";
    if (!(check = checkString(id, idPath))) return check;
    if (id.str().empty()) return failAt(idPath, "empty id");
    // addEntry refuses duplicates too, but its failure is reported at the entry; checking here
    // points the error at "id" itself.
    if (registry.hasEntry(id.str())) return failAt(idPath, "duplicate id \"" + id.str() + "\"");
    descriptor.id = id.str();

    // From here on the members are optional: one that is absent leaves its descriptor field at the
    // default.
    if (const pv::Value& c = m[kClass]) {
        if (!(check = checkString(c, path / "class"))) return check;
        descriptor.className = c.str();
    }
    if (const pv::Value& name = m[kName]) {
        if (!(check = checkString(name, path / "name"))) return check;
        descriptor.name = name.str();
    }
    if (const pv::Value& planesMember = m[kPlanes]) {
        diag::Result<std::vector<std::string>> planes = readPlanes(planesMember, path / "planes");
        if (!planes) return planes.status();
        descriptor.planes = std::move(*planes);
    }
    if (const pv::Value& parent = m[kParent]) {
        const ProfilePath at = path / "parent";
        if (!(check = checkString(parent, at))) return check;
        // The entry's own id is not registered until addEntry runs, so an entry with id "a" and
        // parent "a" fails here as well, and parents cannot form a cycle.
        if (!registry.hasEntry(parent.str())) {
            return failAt(at, "unknown parent \"" + parent.str() + "\" (a parent must come before its children)");
        }
        descriptor.parent = parent.str();
    }
    if (const pv::Value& properties = m[kProperties]) {
        if (!(check = checkDictionary(properties, path / "properties"))) return check;
        descriptor.properties = properties;
    }
    // Built last, so the factory does not run for an entry whose other members are malformed.
    if (const pv::Value& driverMember = m[kDriver]) {
        diag::Result<std::shared_ptr<Driver>> driver = makeDriver(driverMember, path / "driver", context);
        if (!driver) return driver.status();
        descriptor.driver = std::move(*driver);
    }
    // The registry knows nothing of the profile, so its message is given the entry's path here.
    if (diag::Status added = context.device.registry().addEntry(std::move(descriptor)); !added) {
        return failAt(path, added.message());
    }
    return {};
}

}  // namespace

// Stops at the first entry that fails and removes nothing: if the third of five is bad, the first
// two stay in the registry and the last two are not read.
diag::Status loadRegistryMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkArray(value, path))) return check;
    for (std::size_t i = 0; i < value.count(); ++i) {
        // The temporary index step lasts until loadEntry returns, which is long enough for the
        // steps taken below it.
        if (!(check = loadEntry(value.at(i), path / i, context))) return check;
    }
    return {};
}

}  // namespace sim
