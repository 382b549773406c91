// Reads a "nand-controller" driver member of a device profile.
#include <algorithm>
#include <iterator>

#include "platform/sim/buffer.hpp"
#include "platform/sim/drivers/driver_member.hpp"
#include "platform/sim/drivers/nand_controller_driver.hpp"
#include "platform/sim/profile_check.hpp"

namespace sim {
namespace {

// Reads each command's answer into `tunnel`, either one buffer description or an array of them. An
// entry is added only after all its buffers have been prepared.
diag::Status readTunnel(const pv::Value& v, const ProfilePath& path, const FileReader& readFile,
                        std::map<std::uint32_t, TunnelAnswer>& tunnel) {
    if (diag::Status check = checkDictionary(v, path); !check) return check;
    for (const auto& [key, answer] : v.entries()) {
        const ProfilePath at = path / key;
        const diag::Result<std::uint32_t> code = readDecimalCode(key, at);
        if (!code) return code.status();
        // Compares the decoded number rather than the key's text, and does so before any buffer is
        // prepared for the repeated command.
        if (tunnel.count(*code) != 0) return failAt(at, "command " + std::to_string(*code) + " given twice");
        TunnelAnswer entry;
        if (answer.isArray()) {
            // An array of one is still a list: index 1 then finds nothing, whereas a buffer given
            // without an array is answered for any index.
            entry.list = true;
            for (std::size_t i = 0; i < answer.count(); ++i) {
                diag::Result<LazyBytes> bytes = prepareBufferDescription(answer.at(i), at / i, readFile);
                if (!bytes) return bytes.status();
                entry.buffers.push_back(std::move(*bytes));
            }
        } else {
            diag::Result<LazyBytes> bytes = prepareBufferDescription(answer, at, readFile);
            if (!bytes) return bytes.status();
            entry.buffers.push_back(std::move(*bytes));
        }
        tunnel.emplace(*code, std::move(entry));
    }
    return {};
}

// Overrides the default selectors, tunnel 8 and 9 and content deletion 5, member by member; one
// that is not given keeps its default.
diag::Status readSelectors(const pv::Value& v, const ProfilePath& path, NandControllerConfig& config) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"tunnel", "contentDeletion"}))) return check;
    if (v.contains("tunnel")) {
        const pv::Value list = v.get("tunnel");
        const ProfilePath at = path / "tunnel";
        if (!(check = checkArray(list, at))) return check;
        // An empty list would replace the defaults with nothing and leave no selector that reaches
        // the tunnel.
        if (list.count() == 0) return failAt(at, "expected one or more selectors");
        // The listed selectors replace the defaults instead of adding to them, so [12] leaves 12
        // alone.
        config.tunnelSelectors.clear();
        for (std::size_t i = 0; i < list.count(); ++i) {
            const diag::Result<std::uint32_t> selector = readU32(list.at(i), at / i);
            if (!selector) return selector.status();
            config.tunnelSelectors.push_back(*selector);
        }
    }
    if (v.contains("contentDeletion")) {
        const diag::Result<std::uint32_t> selector = readU32(v.get("contentDeletion"), path / "contentDeletion");
        if (!selector) return selector.status();
        config.contentDeletionSelector = *selector;
    }
    // Checked after both members are read, because a given selector can collide with a default:
    // {"tunnel": [5]} alone fails against content deletion's 5. The driver tests the tunnel
    // selectors first, so a shared one would never reach the content-deletion query.
    const auto& tunnel = config.tunnelSelectors;
    if (std::find(tunnel.begin(), tunnel.end(), config.contentDeletionSelector) != tunnel.end()) {
        return failAt(path, "selector " + std::to_string(config.contentDeletionSelector) +
                                " cannot be both a tunnel and the content-deletion selector");
    }
    return {};
}

// Fills one fault, of which only the status is required. The other members stay empty when absent,
// and the driver then skips their comparison.
diag::Status readFault(const pv::Value& v, const ProfilePath& path, NandControllerFault& fault) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"selector", "command", "phase", "index", "status"})) ||
        !(check = checkRequired(v, path, "status"))) {
        return check;
    }
    const diag::Result<std::int32_t> status = readFaultStatus(v.get("status"), path / "status");
    if (!status) return status.status();
    fault.status = *status;
    // The three optional numbers differ only in name and target, so one loop reads each through a
    // pointer to its field.
    for (auto [member, field] : {std::pair{"selector", &fault.selector}, std::pair{"command", &fault.command},
                                 std::pair{"index", &fault.index}}) {
        const diag::Result<std::optional<std::uint32_t>> value = readOptionalU32(v, path, member);
        if (!value) return value.status();
        *field = *value;
    }
    if (v.contains("phase")) {
        const pv::Value phase = v.get("phase");
        const ProfilePath at = path / "phase";
        if (!(check = checkString(phase, at))) return check;
        if (phase.str() == "size")
            fault.phase = TunnelPhase::Size;
        else if (phase.str() == "data")
            fault.phase = TunnelPhase::Data;
        else
            return failAt(at, "unknown phase \"" + phase.str() + "\" (expected \"size\" or \"data\")");
    }
    return {};
}

// Keeps the profile's order, which matters because the driver applies the first match: a narrow
// fault must be listed before a broader one to have effect.
diag::Status readFaults(const pv::Value& v, const ProfilePath& path, std::vector<NandControllerFault>& faults) {
    diag::Status check;
    if (!(check = checkArray(v, path))) return check;
    for (std::size_t i = 0; i < v.count(); ++i) {
        NandControllerFault fault;
        if (!(check = readFault(v.at(i), path / i, fault))) return check;
        faults.push_back(fault);
    }
    return {};
}

}  // namespace

// Reads the members into a local config and moves it into a driver at the end; any failure returns
// earlier with no driver made.
diag::Result<std::shared_ptr<Driver>> makeNandControllerDriver(const DriverDescriptor& descriptor) {
    const pv::Value& v = descriptor.member;
    const ProfilePath& path = descriptor.path;
    diag::Status check;
    static constexpr std::string_view kMembers[] = {"kind", "tunnel", "contentDeletion", "selectors", "faults"};
    // The enumerators index `m` by position in kMembers, so both lists must keep the same order
    // and change together.
    enum Member : std::size_t { kKind, kTunnel, kContentDeletion, kSelectors, kFaults };
    ObjectMembers<std::size(kMembers)> m;
    if (!(check = readObject(v, path, kMembers, m))) return check;
    NandControllerConfig config;
    if (m[kTunnel] && !(check = readTunnel(m[kTunnel], path / "tunnel", descriptor.readFile, config.tunnel))) {
        return check;
    }
    // When absent, the word stays empty and the driver answers the query as unsupported; a given 0
    // is a real answer.
    if (m[kContentDeletion]) {
        const diag::Result<std::uint32_t> word = readU32(m[kContentDeletion], path / "contentDeletion");
        if (!word) return word.status();
        config.contentDeletion = *word;
    }
    if (m[kSelectors] && !(check = readSelectors(m[kSelectors], path / "selectors", config))) return check;
    if (m[kFaults] && !(check = readFaults(m[kFaults], path / "faults", config.faults))) return check;
    return std::shared_ptr<Driver>(std::make_shared<NandControllerDriver>(std::move(config)));
}

}  // namespace sim
