// The installed-version record of a platform that has none.
#include "platform/installed_version.hpp"

namespace platform {
namespace {

class NoInstalledVersion final : public InstalledVersion {
public:
    pv::Value copyVersionRecord() override { return {}; }
};

}  // namespace

InstalledVersion& InstalledVersion::standIn() {
    static NoInstalledVersion instance;
    return instance;
}

}  // namespace platform
