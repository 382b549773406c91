// Reads an "ean" driver member of a device profile.
#include "platform/sim/drivers/driver_member.hpp"
#include "platform/sim/drivers/ean_driver.hpp"
#include "platform/sim/profile_check.hpp"

namespace sim {
namespace {

// Fills `out` from a {CODE: N} dictionary and stops at the first bad key or number. Entries read
// before the failure stay in `out`, so the caller must drop the config when this fails.
diag::Status readCounters(const pv::Value& v, const ProfilePath& path, std::map<std::uint32_t, std::uint64_t>& out) {
    if (diag::Status check = checkDictionary(v, path); !check) return check;
    for (const auto& [key, value] : v.entries()) {
        const ProfilePath at = path / key;
        const diag::Result<std::uint32_t> code = readFourCharCode(key, at);
        if (!code) return code.status();
        const diag::Result<std::uint64_t> number = readU64(value, at);
        if (!number) return number.status();
        // Assignment lets a later key win should two keys decode to the same code.
        out[*code] = *number;
    }
    return {};
}

diag::Status readFaults(const pv::Value& v, const ProfilePath& path, std::vector<EanFault>& faults) {
    diag::Status check;
    if (!(check = checkArray(v, path))) return check;
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value f = v.at(i);
        const ProfilePath at = path / i;
        // A member the profile leaves out stays empty and restricts nothing, so a fault with only
        // a status applies to each call.
        EanFault fault;
        // `check` keeps the first failure of the two, and the required test comes before `status`
        // is fetched below.
        if (!(check = checkObject(f, at, {"selector", "code", "status"})) ||
            !(check = checkRequired(f, at, "status"))) {
            return check;
        }
        const diag::Result<std::int32_t> status = readFaultStatus(f.get("status"), at / "status");
        if (!status) return status.status();
        fault.status = *status;
        const diag::Result<std::optional<std::uint32_t>> selector = readOptionalU32(f, at, "selector");
        if (!selector) return selector.status();
        fault.selector = *selector;
        // The code is text rather than a number, so readOptionalU32 cannot read it; its type is
        // checked before str() is taken.
        if (f.contains("code")) {
            const pv::Value code = f.get("code");
            const ProfilePath codeAt = at / "code";
            if (!(check = checkString(code, codeAt))) return check;
            const diag::Result<std::uint32_t> value = readFourCharCode(code.str(), codeAt);
            if (!value) return value.status();
            fault.code = *value;
        }
        faults.push_back(fault);
    }
    return {};
}

}  // namespace

// Builds the config in a local and makes the driver only once each member has been read, so a bad
// profile yields an error and no driver. A missing member leaves its map or list empty.
diag::Result<std::shared_ptr<Driver>> makeEanDriver(const DriverDescriptor& descriptor) {
    const pv::Value& v = descriptor.member;
    const ProfilePath& path = descriptor.path;
    diag::Status check;
    if (!(check = checkObject(v, path, {"kind", "imageSizes", "updateCounts", "faults"}))) return check;
    EanConfig config;
    if (v.contains("imageSizes") &&
        !(check = readCounters(v.get("imageSizes"), path / "imageSizes", config.imageSizes))) {
        return check;
    }
    if (v.contains("updateCounts") &&
        !(check = readCounters(v.get("updateCounts"), path / "updateCounts", config.updateCounts))) {
        return check;
    }
    if (v.contains("faults") && !(check = readFaults(v.get("faults"), path / "faults", config.faults))) {
        return check;
    }
    return std::shared_ptr<Driver>(std::make_shared<EanDriver>(std::move(config)));
}

}  // namespace sim
