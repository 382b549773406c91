// Device information for a platform that has no such service: no answers.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoDeviceInformation final : public DeviceInformation {
public:
    pv::Value copyOperatingSystemVersion() override { return {}; }
};

}  // namespace

DeviceInformation& deviceInformation() {
    static NoDeviceInformation instance;
    return instance;
}

}  // namespace platform::standin
