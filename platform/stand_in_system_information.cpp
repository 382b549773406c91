// The system-information call of a platform that has none: every name fails.
#include "platform/system_information.hpp"

namespace platform {
namespace {

class NoSystemInformation final : public SystemInformation {
public:
    bool read(std::span<const int>, std::span<std::uint8_t>, std::size_t&) override { return false; }
};

}  // namespace

SystemInformation& SystemInformation::standIn() {
    static NoSystemInformation instance;
    return instance;
}

}  // namespace platform
