// The HID event system for a platform that has none: no client can be made.
#include "platform/hid_event_system.hpp"

namespace platform {
namespace {

class NoHIDEventSystem final : public HIDEventSystem {
public:
    Handle createClient() override { return 0; }
    void setMatching(Handle, const pv::Value&) override {}
    Handle copyServices(Handle) override { return 0; }
    std::size_t serviceCount(Handle) override { return 0; }
    Handle serviceAt(Handle, std::size_t) override { return 0; }
    pv::Value copyServiceProperty(Handle, std::string_view) override { return {}; }
    Handle copyServiceEvent(Handle, std::int64_t) override { return 0; }
    double eventFloatValue(Handle, std::uint32_t) override { return 0.0; }
    void release(Handle) override {}
};

}  // namespace

HIDEventSystem& HIDEventSystem::standIn() {
    static NoHIDEventSystem instance;
    return instance;
}

}  // namespace platform
