// Reads a "thermal" driver member of a device profile.
#include "platform/sim/drivers/driver_member.hpp"
#include "platform/sim/drivers/thermal_driver.hpp"
#include "platform/sim/profile_check.hpp"

namespace sim {
namespace {

// Appends the faults in profile order; the driver returns the first whose selector matches, so a
// second fault for the same selector has no effect.
diag::Status readFaults(const pv::Value& v, const ProfilePath& path, std::vector<ThermalFault>& faults) {
    diag::Status check;
    if (!(check = checkArray(v, path))) return check;
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value f = v.at(i);
        const ProfilePath at = path / i;
        // Both members are required: a thermal fault holds a plain selector, with no empty state
        // that could stand for any call.
        if (!(check = checkObject(f, at, {"selector", "status"})) || !(check = checkRequired(f, at, "selector")) ||
            !(check = checkRequired(f, at, "status"))) {
            return check;
        }
        const diag::Result<std::uint32_t> selector = readU32(f.get("selector"), at / "selector");
        if (!selector) return selector.status();
        const diag::Result<std::int32_t> status = readFaultStatus(f.get("status"), at / "status");
        if (!status) return status.status();
        faults.push_back(ThermalFault{*selector, *status});
    }
    return {};
}

}  // namespace

// Makes the driver only after the whole member has been read, so an error leaves none behind.
diag::Result<std::shared_ptr<Driver>> makeThermalDriver(const DriverDescriptor& descriptor) {
    const pv::Value& v = descriptor.member;
    const ProfilePath& path = descriptor.path;
    diag::Status check;
    if (!(check = checkObject(v, path, {"kind", "fanSpeed", "faults"}))) return check;
    ThermalConfig config;
    // A missing speed differs from 0: without it the driver answers the query as unsupported,
    // while 0 is returned as a speed.
    if (v.contains("fanSpeed")) {
        const diag::Result<std::uint64_t> speed = readU64(v.get("fanSpeed"), path / "fanSpeed");
        if (!speed) return speed.status();
        config.fanSpeed = *speed;
    }
    if (v.contains("faults") && !(check = readFaults(v.get("faults"), path / "faults", config.faults))) {
        return check;
    }
    return std::shared_ptr<Driver>(std::make_shared<ThermalDriver>(std::move(config)));
}

}  // namespace sim
