// The simulated device's I/O registry: entries, iterators, connections and
// the drivers behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.hpp"
#include "platform/result.hpp"
#include "platform/sim/driver.hpp"
#include "platform/sim/fault_injector.hpp"
#include "pv/value.hpp"

namespace sim {

struct EntryDescriptor {
    std::string id;         // profile id, for "parent" references and errors
    std::string className;  // "" is allowed (device-tree nodes)
    std::string name;       // node name ("" = none)
    std::vector<std::string> planes{"IOService"};
    std::string parent;              // id of the parent entry, "" for a root entry
    pv::Value properties;            // dictionary (none = no properties)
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

    // Adds an entry; fails (BadInput) when the id repeats or the parent is
    // unknown (parents must be added first).
    diag::Status addEntry(EntryDescriptor descriptor);
    // True when an entry with that id was added.
    bool hasEntry(const std::string& id) const;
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
    Status callStructMethod(platform::Handle connection, std::uint32_t selector, std::span<const std::uint8_t> input,
                            void* output, std::size_t* outputSize) override;
    Status callScalarMethod(platform::Handle connection, std::uint32_t selector, std::span<const std::uint64_t> input,
                            std::uint64_t* output, std::uint32_t* outputCount) override;
    Status callMethod(platform::Handle connection, std::uint32_t selector, std::span<const std::uint64_t> scalarInput,
                      std::span<const std::uint8_t> structInput, std::uint64_t* scalarOutput,
                      std::uint32_t* scalarOutputCount, void* structOutput, std::size_t* structOutputSize) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
