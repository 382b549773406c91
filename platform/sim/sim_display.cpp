#include "platform/sim/sim_display.hpp"

#include <optional>

namespace sim {
namespace {

class SimDisplay final : public platform::Display {
public:
    SimDisplay(std::optional<platform::DisplayMode> mode, double refreshRate)
        : mode_(mode), refreshRate_(refreshRate) {}

    std::optional<platform::DisplayMode> currentMode() override { return mode_; }
    double refreshRate() override { return refreshRate_; }

private:
    std::optional<platform::DisplayMode> mode_;
    double refreshRate_;
};

}  // namespace

std::shared_ptr<platform::Display> SimDisplayService::mainDisplay() {
    if (faults_.shouldFail("display.mainDisplay")) return nullptr;
    const pv::Value display = display_();
    if (!display.isDictionary()) return nullptr;
    // The loader insists on both or neither; a member set in code with one of
    // them is a display without a current mode all the same.
    std::optional<platform::DisplayMode> mode;
    const pv::Value width = display.get("width");
    const pv::Value height = display.get("height");
    if (width.isNumber() && height.isNumber()) mode = platform::DisplayMode{width.asU64(), height.asU64()};
    return std::make_shared<SimDisplay>(mode, display.get("refreshRate").asF64());
}

}  // namespace sim
