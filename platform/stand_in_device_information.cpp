// Device information for a platform that has no such service: no answers.
#include "platform/device_information.hpp"

namespace platform {
namespace {

class NoDeviceInformation final : public DeviceInformation {
public:
    pv::Value copyOperatingSystemVersion() override { return {}; }
};

}  // namespace

DeviceInformation& DeviceInformation::standIn() {
    static NoDeviceInformation instance;
    return instance;
}

}  // namespace platform
