// The installed-version record of a platform that has none.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoInstalledVersion final : public InstalledVersion {
public:
    pv::Value copyVersionRecord() override { return {}; }
};

}  // namespace

InstalledVersion& installedVersion() {
    static NoInstalledVersion instance;
    return instance;
}

}  // namespace platform::standin
