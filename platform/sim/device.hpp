// The simulated device: one implementation of every platform service, built in
// code by tests or loaded from a device profile (profile.hpp). Its fault
// injector, log recorder and registry have headers of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "platform/sim/driver.hpp"
#include "platform/sim/fault_injector.hpp"
#include "platform/sim/log_recorder.hpp"
#include "platform/sim/sim_registry.hpp"
#include "platform/sim/write_failures.hpp"
#include "pv/value.hpp"

namespace sim {

// The device: every service, wired to one recorder, one fault injector and one
// state directory.
struct DeviceOptions {
    // State directory (preferences/, analytics/, crashreporter/). Empty: a new
    // private temporary directory, removed with the device.
    std::string stateDir;
    // Host temporary directory; empty: stateDir + "/tmp".
    std::string tmpDir;
    // Process name and id as the calling process reports them.
    std::string processName = "diagreporter";
    int processId = 0;  // 0: the real one
};

class SimHIDEventSystem;
class SimDynamicLibraryLoader;
class SimAnalytics;

class Device {
public:
    explicit Device(DeviceOptions options = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    SimRegistry& registry();
    const SimRegistry& registry() const;
    LogRecorder& logs();
    const LogRecorder& logs() const;
    FaultInjector& faults();
    SimHIDEventSystem& hidEventSystem();
    SimDynamicLibraryLoader& dynamicLibraryLoader();
    // The analytics service (platform/sim/sim_analytics.hpp): flush() runs the
    // payload builders it holds back and appends the events it gathered.
    SimAnalytics& analytics();
    const SimAnalytics& analytics() const;
    // The state-directory files the device failed to write, one per file
    // (platform/sim/write_failures.hpp).
    std::vector<WriteFailure> writeFailures() const;

    // Device answers by key (none removes).
    void setAnswer(std::string_view key, pv::Value value);
    // Preferences seen by the device before anything is stored (profile
    // "preferences"); stored values go to the state directory and win.
    void setInitialPreference(std::string_view domain, std::string_view key, pv::Value value);
    // Kernel settings by name.
    void setKernelSetting(std::string_view name, pv::Value value);
    pv::Value kernelSetting(std::string_view name) const;
    // Clock. Unset parts answer from the real clock, boot time and zone.
    void setNow(double secondsSince1970);
    void setBootTime(double secondsSince1970);
    void setTimeZone(std::string zone);
    // The clock has no current date (until setNow); the time of day still runs.
    void setNoCurrentDate();

    const std::string& stateDir() const;
    const std::string& tmpDir() const;
    const DeviceOptions& options() const;
    std::string name;  // profile "name"

    // The platform whose services are this device's. install() makes it current;
    // a device destroyed while current uninstalls itself.
    std::shared_ptr<platform::Platform> platform();
    void install();

    // Extension point for later services: a profile member's parsed value kept
    // by name ("hid", "purgeable", "analytics", ...), read by those services.
    void setMember(std::string_view name, pv::Value value);
    pv::Value member(std::string_view name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
