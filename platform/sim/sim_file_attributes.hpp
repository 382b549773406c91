// Item attributes on the simulated device: the profile's "fileAttributes"
// member, {PATH: {"creationDate": DATE}}, kept with every PATH in the form
// itemPathKey() gives and every DATE as a date value. A path it does not name
// has no attributes that can be read; the machine's own files are never
// asked, because the device's file system is not the machine's.
#pragma once

#include <functional>

#include "platform/file_attributes.hpp"
#include "platform/sim/device.hpp"

namespace sim {

// "/var/root/" and "/var/root" name the same item: the path without its
// trailing slashes ("/" stays "/").
std::string_view itemPathKey(std::string_view path);

class SimFileAttributes final : public platform::FileAttributes {
public:
    SimFileAttributes(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    std::optional<double> creationDate(std::string_view path) override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
