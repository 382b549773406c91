// The dynamic library loader of the simulated device. The one library it can
// load is the Wi-Fi manager, described by the profile's "wifi" member:
// {"devices": N or null, "clientFails": BOOL, "library": "present" or
// "missing", "unresolved": [ENTRY POINT NAME...]}. Without the member the
// device has no Wi-Fi manager to load.
//
// A loaded library answers from the member as it was when it was loaded, the
// way a library's code does not change under its callers; its entry points
// keep no reference to the device, so a caller may keep them for the life of
// the process.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dynamic_library.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimDynamicLibraryLoader final : public platform::DynamicLibraryLoader {
public:
    // `member` gives the current "wifi" member, or none.
    SimDynamicLibraryLoader(FaultInjector& faults, std::function<pv::Value()> member);

    std::shared_ptr<platform::DynamicLibrary> load(std::span<const std::string_view> candidatePaths) override;
    std::string lastError() override;

    // Libraries loaded so far, and Wi-Fi manager clients still alive.
    std::size_t loads() const noexcept { return loads_.load(); }
    long liveWiFiClients() const noexcept { return liveClients_->load(); }

private:
    void setLastError(std::string text);

    FaultInjector& faults_;
    std::function<pv::Value()> member_;
    std::atomic<std::size_t> loads_{0};
    std::shared_ptr<std::atomic<long>> liveClients_ = std::make_shared<std::atomic<long>>(0);
    std::shared_ptr<std::mutex> errorMutex_ = std::make_shared<std::mutex>();
    std::shared_ptr<std::string> lastError_ = std::make_shared<std::string>();
};

}  // namespace sim
