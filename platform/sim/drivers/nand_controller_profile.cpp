// Reads a "nand-controller" driver member of a device profile.
#include <algorithm>

#include "platform/sim/buffer.hpp"
#include "platform/sim/drivers/driver_member.hpp"
#include "platform/sim/drivers/nand_controller_driver.hpp"
#include "platform/sim/profile_check.hpp"

namespace sim {
namespace {

bool readTunnel(const pv::Value& v, const std::string& path, const FileReader& readFile,
                std::map<std::uint32_t, TunnelAnswer>& tunnel, std::string& error) {
    if (!checkDictionary(v, path, error)) return false;
    for (const auto& [key, answer] : v.entries()) {
        const std::string at = pointerTo(path, key);
        std::uint32_t code = 0;
        if (!readDecimalCode(key, at, code, error)) return false;
        if (tunnel.count(code) != 0) return failAt(error, at, "command " + std::to_string(code) + " given twice");
        TunnelAnswer entry;
        if (answer.isArray()) {
            entry.list = true;
            for (std::size_t i = 0; i < answer.count(); ++i) {
                std::string bytes;
                if (!readBufferDescription(answer.at(i), pointerTo(at, i), readFile, bytes, error)) return false;
                entry.buffers.push_back(std::move(bytes));
            }
        } else {
            std::string bytes;
            if (!readBufferDescription(answer, at, readFile, bytes, error)) return false;
            entry.buffers.push_back(std::move(bytes));
        }
        tunnel.emplace(code, std::move(entry));
    }
    return true;
}

bool readSelectors(const pv::Value& v, const std::string& path, NandControllerConfig& config, std::string& error) {
    if (!checkObject(v, path, {"tunnel", "contentDeletion"}, error)) return false;
    if (v.contains("tunnel")) {
        const pv::Value list = v.get("tunnel");
        const std::string at = pointerTo(path, "tunnel");
        if (!checkArray(list, at, error)) return false;
        if (list.count() == 0) return failAt(error, at, "expected one or more selectors");
        config.tunnelSelectors.clear();
        for (std::size_t i = 0; i < list.count(); ++i) {
            std::uint32_t selector = 0;
            if (!readU32(list.at(i), pointerTo(at, i), selector, error)) return false;
            config.tunnelSelectors.push_back(selector);
        }
    }
    if (v.contains("contentDeletion") &&
        !readU32(v.get("contentDeletion"), pointerTo(path, "contentDeletion"), config.contentDeletionSelector, error)) {
        return false;
    }
    const auto& tunnel = config.tunnelSelectors;
    if (std::find(tunnel.begin(), tunnel.end(), config.contentDeletionSelector) != tunnel.end()) {
        return failAt(error, path,
                      "selector " + std::to_string(config.contentDeletionSelector) +
                          " cannot be both a tunnel and the content-deletion selector");
    }
    return true;
}

bool readFault(const pv::Value& v, const std::string& path, NandControllerFault& fault, std::string& error) {
    if (!checkObject(v, path, {"selector", "command", "phase", "index", "status"}, error) ||
        !checkRequired(v, path, "status", error) ||
        !readFaultStatus(v.get("status"), pointerTo(path, "status"), fault.status, error)) {
        return false;
    }
    if (!readOptionalU32(v, path, "selector", fault.selector, error) ||
        !readOptionalU32(v, path, "command", fault.command, error) ||
        !readOptionalU32(v, path, "index", fault.index, error)) {
        return false;
    }
    if (v.contains("phase")) {
        const pv::Value phase = v.get("phase");
        const std::string at = pointerTo(path, "phase");
        if (!checkString(phase, at, error)) return false;
        if (phase.str() == "size")
            fault.phase = TunnelPhase::Size;
        else if (phase.str() == "data")
            fault.phase = TunnelPhase::Data;
        else
            return failAt(error, at, "unknown phase \"" + phase.str() + "\" (expected \"size\" or \"data\")");
    }
    return true;
}

bool readFaults(const pv::Value& v, const std::string& path, std::vector<NandControllerFault>& faults,
                std::string& error) {
    if (!checkArray(v, path, error)) return false;
    for (std::size_t i = 0; i < v.count(); ++i) {
        NandControllerFault fault;
        if (!readFault(v.at(i), pointerTo(path, i), fault, error)) return false;
        faults.push_back(fault);
    }
    return true;
}

}  // namespace

std::shared_ptr<Driver> makeNandControllerDriver(const DriverDescriptor& descriptor, std::string& error) {
    const pv::Value& v = descriptor.member;
    const std::string& path = descriptor.path;
    if (!checkObject(v, path, {"kind", "tunnel", "contentDeletion", "selectors", "faults"}, error)) return nullptr;
    NandControllerConfig config;
    if (v.contains("tunnel") &&
        !readTunnel(v.get("tunnel"), pointerTo(path, "tunnel"), descriptor.readFile, config.tunnel, error)) {
        return nullptr;
    }
    if (v.contains("contentDeletion")) {
        std::uint32_t word = 0;
        if (!readU32(v.get("contentDeletion"), pointerTo(path, "contentDeletion"), word, error)) return nullptr;
        config.contentDeletion = word;
    }
    if (v.contains("selectors") && !readSelectors(v.get("selectors"), pointerTo(path, "selectors"), config, error)) {
        return nullptr;
    }
    if (v.contains("faults") && !readFaults(v.get("faults"), pointerTo(path, "faults"), config.faults, error)) {
        return nullptr;
    }
    return std::make_shared<NandControllerDriver>(std::move(config));
}

}  // namespace sim
