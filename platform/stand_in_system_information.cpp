// The system-information call of a platform that has none: every name fails.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoSystemInformation final : public SystemInformation {
public:
    bool read(std::span<const int>, std::span<std::uint8_t>, std::size_t&) override { return false; }
};

}  // namespace

SystemInformation& systemInformation() {
    static NoSystemInformation instance;
    return instance;
}

}  // namespace platform::standin
