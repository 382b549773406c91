// Bundle information of a platform that has none: no values.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoBundleInformation final : public BundleInformation {
public:
    pv::Value copyInfoValue(std::string_view) override { return {}; }
};

}  // namespace

BundleInformation& bundleInformation() {
    static NoBundleInformation instance;
    return instance;
}

}  // namespace platform::standin
