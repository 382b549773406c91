// The "registry" member of a device profile: entries in order, each parent
// named before its children, each driver built by its kind's factory.
#include <set>

#include "platform/sim/profile_check.hpp"
#include "platform/sim/profile_members.hpp"

namespace sim {

namespace {

bool readPlanes(const pv::Value& v, const std::string& path, std::vector<std::string>& planes, std::string& error) {
    if (!checkArray(v, path, error)) return false;
    if (v.count() == 0) return failAt(error, path, "expected one or more of \"IOService\", \"IODeviceTree\"");
    planes.clear();
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value plane = v.at(i);
        const std::string at = pointerTo(path, i);
        if (!checkString(plane, at, error)) return false;
        if (plane.str() != platform::kServicePlane && plane.str() != platform::kDeviceTreePlane) {
            return failAt(error, at,
                          "unknown plane \"" + plane.str() + "\" (expected \"IOService\" or \"IODeviceTree\")");
        }
        for (const std::string& seen : planes) {
            if (seen == plane.str()) return failAt(error, at, "plane \"" + plane.str() + "\" given twice");
        }
        planes.push_back(plane.str());
    }
    return true;
}

bool makeDriver(const pv::Value& v, const std::string& path, ProfileContext& context, std::shared_ptr<Driver>& driver,
                std::string& error) {
    if (!checkDictionary(v, path, error) || !checkRequired(v, path, "kind", error)) return false;
    const pv::Value kind = v.get("kind");
    const std::string kindPath = pointerTo(path, "kind");
    if (!checkString(kind, kindPath, error)) return false;
    const DriverKind* found = findDriverKind(kind.str());
    if (found == nullptr || !found->make) return failAt(error, kindPath, "unknown driver kind \"" + kind.str() + "\"");
    std::string why;
    driver = found->make(DriverDescriptor{v, path, context.readFile}, why);
    if (driver == nullptr) {
        // The factory names the place itself; make sure the line still says where.
        if (why.empty()) return failAt(error, path, "the \"" + kind.str() + "\" driver could not be built");
        if (why.front() != '/') return failAt(error, path, why);
        error = std::move(why);
        return false;
    }
    return true;
}

bool loadEntry(const pv::Value& v, const std::string& path, ProfileContext& context, std::set<std::string>& ids,
               std::string& error) {
    if (!checkObject(v, path, {"id", "class", "name", "planes", "parent", "properties", "driver"}, error) ||
        !checkRequired(v, path, "id", error)) {
        return false;
    }
    EntryDescriptor descriptor;
    const pv::Value id = v.get("id");
    const std::string idPath = pointerTo(path, "id");
    if (!checkString(id, idPath, error)) return false;
    if (id.str().empty()) return failAt(error, idPath, "empty id");
    if (ids.count(id.str()) != 0) return failAt(error, idPath, "duplicate id \"" + id.str() + "\"");
    descriptor.id = id.str();

    if (v.contains("class")) {
        if (!checkString(v.get("class"), pointerTo(path, "class"), error)) return false;
        descriptor.className = v.get("class").str();
    }
    if (v.contains("name")) {
        if (!checkString(v.get("name"), pointerTo(path, "name"), error)) return false;
        descriptor.name = v.get("name").str();
    }
    if (v.contains("planes") && !readPlanes(v.get("planes"), pointerTo(path, "planes"), descriptor.planes, error)) {
        return false;
    }
    if (v.contains("parent")) {
        const pv::Value parent = v.get("parent");
        const std::string at = pointerTo(path, "parent");
        if (!checkString(parent, at, error)) return false;
        if (ids.count(parent.str()) == 0) {
            return failAt(error, at,
                          "unknown parent \"" + parent.str() + "\" (a parent must come before its children)");
        }
        descriptor.parent = parent.str();
    }
    if (v.contains("properties")) {
        if (!checkDictionary(v.get("properties"), pointerTo(path, "properties"), error)) return false;
        descriptor.properties = v.get("properties");
    }
    if (v.contains("driver") &&
        !makeDriver(v.get("driver"), pointerTo(path, "driver"), context, descriptor.driver, error)) {
        return false;
    }
    std::string why;
    if (!context.device.registry().addEntry(std::move(descriptor), &why)) return failAt(error, path, why);
    ids.insert(id.str());
    return true;
}

}  // namespace

bool loadRegistryMember(const pv::Value& value, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkArray(value, path, error)) return false;
    std::set<std::string> ids;
    for (std::size_t i = 0; i < value.count(); ++i) {
        if (!loadEntry(value.at(i), pointerTo(path, i), context, ids, error)) return false;
    }
    return true;
}

}  // namespace sim
