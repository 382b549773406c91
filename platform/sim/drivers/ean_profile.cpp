// Reads an "ean" driver member of a device profile.
#include "platform/sim/drivers/driver_member.hpp"
#include "platform/sim/drivers/ean_driver.hpp"
#include "platform/sim/profile_check.hpp"

namespace sim {
namespace {

bool readCounters(const pv::Value& v, const std::string& path, std::map<std::uint32_t, std::uint64_t>& out,
                  std::string& error) {
    if (!checkDictionary(v, path, error)) return false;
    for (const auto& [key, value] : v.entries()) {
        const std::string at = pointerTo(path, key);
        std::uint32_t code = 0;
        std::uint64_t number = 0;
        if (!readFourCharCode(key, at, code, error) || !readU64(value, at, number, error)) return false;
        out[code] = number;
    }
    return true;
}

bool readFaults(const pv::Value& v, const std::string& path, std::vector<EanFault>& faults, std::string& error) {
    if (!checkArray(v, path, error)) return false;
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value f = v.at(i);
        const std::string at = pointerTo(path, i);
        EanFault fault;
        if (!checkObject(f, at, {"selector", "code", "status"}, error) || !checkRequired(f, at, "status", error) ||
            !readFaultStatus(f.get("status"), pointerTo(at, "status"), fault.status, error)) {
            return false;
        }
        if (!readOptionalU32(f, at, "selector", fault.selector, error)) return false;
        if (f.contains("code")) {
            const pv::Value code = f.get("code");
            const std::string codeAt = pointerTo(at, "code");
            std::uint32_t value = 0;
            if (!checkString(code, codeAt, error) || !readFourCharCode(code.str(), codeAt, value, error)) return false;
            fault.code = value;
        }
        faults.push_back(fault);
    }
    return true;
}

}  // namespace

std::shared_ptr<Driver> makeEanDriver(const DriverDescriptor& descriptor, std::string& error) {
    const pv::Value& v = descriptor.member;
    const std::string& path = descriptor.path;
    if (!checkObject(v, path, {"kind", "imageSizes", "updateCounts", "faults"}, error)) return nullptr;
    EanConfig config;
    if (v.contains("imageSizes") &&
        !readCounters(v.get("imageSizes"), pointerTo(path, "imageSizes"), config.imageSizes, error)) {
        return nullptr;
    }
    if (v.contains("updateCounts") &&
        !readCounters(v.get("updateCounts"), pointerTo(path, "updateCounts"), config.updateCounts, error)) {
        return nullptr;
    }
    if (v.contains("faults") && !readFaults(v.get("faults"), pointerTo(path, "faults"), config.faults, error)) {
        return nullptr;
    }
    return std::make_shared<EanDriver>(std::move(config));
}

}  // namespace sim
