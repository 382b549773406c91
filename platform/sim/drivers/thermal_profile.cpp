// Reads a "thermal" driver member of a device profile.
#include "platform/sim/drivers/driver_member.hpp"
#include "platform/sim/drivers/thermal_driver.hpp"
#include "platform/sim/profile_check.hpp"

namespace sim {
namespace {

bool readFaults(const pv::Value& v, const std::string& path, std::vector<ThermalFault>& faults, std::string& error) {
    if (!checkArray(v, path, error)) return false;
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value f = v.at(i);
        const std::string at = pointerTo(path, i);
        ThermalFault fault;
        if (!checkObject(f, at, {"selector", "status"}, error) || !checkRequired(f, at, "selector", error) ||
            !checkRequired(f, at, "status", error) ||
            !readU32(f.get("selector"), pointerTo(at, "selector"), fault.selector, error) ||
            !readFaultStatus(f.get("status"), pointerTo(at, "status"), fault.status, error)) {
            return false;
        }
        faults.push_back(fault);
    }
    return true;
}

}  // namespace

std::shared_ptr<Driver> makeThermalDriver(const DriverDescriptor& descriptor, std::string& error) {
    const pv::Value& v = descriptor.member;
    const std::string& path = descriptor.path;
    if (!checkObject(v, path, {"kind", "fanSpeed", "faults"}, error)) return nullptr;
    ThermalConfig config;
    if (v.contains("fanSpeed")) {
        std::uint64_t speed = 0;
        if (!readU64(v.get("fanSpeed"), pointerTo(path, "fanSpeed"), speed, error)) return nullptr;
        config.fanSpeed = speed;
    }
    if (v.contains("faults") && !readFaults(v.get("faults"), pointerTo(path, "faults"), config.faults, error)) {
        return nullptr;
    }
    return std::make_shared<ThermalDriver>(std::move(config));
}

}  // namespace sim
