// The simulated device: one implementation of every platform service, built in
// code by tests or loaded from a device profile (profile.hpp).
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
#include "platform/sim/write_failures.hpp"
#include "pv/value.hpp"

namespace sim {

// ---------------------------------------------------------------------------
// Fault injection. Every fallible platform call of the simulated device counts
// itself here first; when the count reaches `failAt` that call fails the way
// its service fails (a find returns 0, a call returns `status`, a copy returns
// none, a store returns false). failAt 0 disables it.
struct FaultInjector {
    std::uint64_t calls = 0;
    std::uint64_t failAt = 0;
    std::uint64_t injected = 0;
    Status status = platform::kErrorGeneral;
    // Counts the call; true when this one must fail. `what` names the call for
    // the trace ("registry.getMatchingService", "prefs.copyValue", ...).
    bool shouldFail(std::string_view what);
    std::vector<std::string> trace;  // names of the calls counted, in order (when tracing)
    bool tracing = false;
    // Calls that fail by name every time, with `status`, whatever the count
    // ("registry.open", "registry.close", "registry.release"). A release is
    // failed only this way: it is not counted, so naming it shifts no count.
    std::set<std::string, std::less<>> failing;
    // For the calls that are not counted: true when `what` is in `failing`.
    bool shouldFailByName(std::string_view what);
};

// ---------------------------------------------------------------------------
// Log lines of every channel, recorded for tests and echoed to a sink (the
// tools print them on standard error or to --log as "CHANNEL[CATEGORY] LEVEL: TEXT").
struct LogLine {
    std::string channel;  // "diag", "syslog", "stdout", "stderr"
    int category = -1;    // diagnostics-log category; -1 for the other channels
    std::string level;    // "default", "debug", "error", "notice", ...; "" for stdout/stderr
    std::string text;
};

class LogRecorder {
public:
    const std::vector<LogLine>& lines() const noexcept { return lines_; }
    void clear() { lines_.clear(); }
    void add(LogLine line);
    // Number of recorded lines that match; an empty level or category -1 matches any.
    std::size_t count(std::string_view channel, int category, std::string_view level,
                      std::string_view text) const;
    bool contains(std::string_view channel, int category, std::string_view level,
                  std::string_view text) const {
        return count(channel, category, level, text) > 0;
    }
    // The same, with `text` matching anywhere inside a line's text.
    std::size_t countSubstring(std::string_view channel, int category, std::string_view level,
                               std::string_view text) const;
    bool containsSubstring(std::string_view channel, int category, std::string_view level,
                           std::string_view text) const {
        return countSubstring(channel, category, level, text) > 0;
    }
    // All text written to one channel, concatenated (stdout / stderr).
    std::string joined(std::string_view channel) const;
    // Called for every line as it is added (tools print them).
    std::function<void(const LogLine&)> sink;
    bool record = true;  // tools may turn recording off for long runs

private:
    std::vector<LogLine> lines_;
};

// ---------------------------------------------------------------------------
// The registry.
struct EntryDescriptor {
    std::string id;         // profile id, for "parent" references and errors
    std::string className;  // "" is allowed (device-tree nodes)
    std::string name;       // node name ("" = none)
    std::vector<std::string> planes{"IOService"};
    std::string parent;     // id of the parent entry, "" for a root entry
    pv::Value properties;   // dictionary (none = no properties)
    std::shared_ptr<Driver> driver;  // null: opening a connection fails
};

struct LiveHandles {
    std::size_t entries = 0;
    std::size_t iterators = 0;
    std::size_t connections = 0;
    std::size_t total() const noexcept { return entries + iterators + connections; }
};

class SimRegistry final : public platform::Registry {
public:
    explicit SimRegistry(FaultInjector& faults);
    ~SimRegistry() override;

    // Adds an entry; false with `error` set when the id repeats or the parent
    // is unknown (parents must be added first).
    bool addEntry(EntryDescriptor descriptor, std::string* error = nullptr);
    // Sets (none removes) a property of the entry with that id.
    bool setProperty(std::string_view id, std::string_view key, pv::Value value);
    // Marks the registry as changed: every live iterator reports not valid
    // until it is reset.
    void markChanged();

    // A second handle to the same entry, released on its own; 0 for a handle
    // that is not an entry. For services that hold on to an entry beyond the
    // caller's handle (AV service references).
    platform::Handle retain(platform::Handle entry);

    LiveHandles live() const;
    // One line per live handle ("entry 7 (ZorvaANS3NVMeController)"), for test failures.
    std::vector<std::string> describeLive() const;

    // platform::Registry
    pv::Value serviceMatching(std::string_view className) override;
    pv::Value serviceNameMatching(std::string_view nodeName) override;
    platform::Handle getMatchingService(const pv::Value& matching) override;
    Status getMatchingServices(const pv::Value& matching, platform::Handle& iterator) override;
    Status createIterator(std::string_view plane, bool recursive, platform::Handle& iterator) override;
    platform::Handle iteratorNext(platform::Handle iterator) override;
    bool iteratorIsValid(platform::Handle iterator) override;
    void iteratorReset(platform::Handle iterator) override;
    pv::Value copyProperty(platform::Handle entry, std::string_view key) override;
    pv::Value searchProperty(platform::Handle entry, std::string_view plane, std::string_view key,
                             bool recursive) override;
    std::string className(platform::Handle entry) override;
    std::string nodeName(platform::Handle entry) override;
    Status release(platform::Handle object) override;
    Status open(platform::Handle service, std::uint32_t type, platform::Handle& connection) override;
    Status close(platform::Handle connection) override;
    Status callStructMethod(platform::Handle connection, std::uint32_t selector,
                            std::span<const std::uint8_t> input, void* output,
                            std::size_t* outputSize) override;
    Status callScalarMethod(platform::Handle connection, std::uint32_t selector,
                            std::span<const std::uint64_t> input, std::uint64_t* output,
                            std::uint32_t* outputCount) override;
    Status callMethod(platform::Handle connection, std::uint32_t selector,
                      std::span<const std::uint64_t> scalarInput, std::span<const std::uint8_t> structInput,
                      std::uint64_t* scalarOutput, std::uint32_t* scalarOutputCount, void* structOutput,
                      std::size_t* structOutputSize) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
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
    // payload builders it holds back.
    SimAnalytics& analytics();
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
