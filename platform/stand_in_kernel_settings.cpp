// Kernel settings of a platform that has none: every name is unknown.
#include "platform/kernel_settings.hpp"

namespace platform {
namespace {

class NoKernelSettings final : public KernelSettings {
public:
    bool readByName(std::string_view, std::span<std::uint8_t>, std::size_t&) override { return false; }
};

}  // namespace

KernelSettings& KernelSettings::standIn() {
    static NoKernelSettings instance;
    return instance;
}

}  // namespace platform
