// Bundle information of a platform that has none: no values.
#include "platform/bundle_information.hpp"

namespace platform {
namespace {

class NoBundleInformation final : public BundleInformation {
public:
    pv::Value copyInfoValue(std::string_view) override { return {}; }
};

}  // namespace

BundleInformation& BundleInformation::standIn() {
    static NoBundleInformation instance;
    return instance;
}

}  // namespace platform
