// The AV output interface of the simulated device. The AV services are the
// registry's "IOAVService" entries: a reference made from one reads that
// entry's properties ("ProductID", "Product", "Physical Address", ...), which
// describe the connected sink. Location 0, the device's own output, has the
// location string "Embedded"; no other location is known.
//
// A reference holds a registry handle of its own to the entry, so a reference
// that is never released shows up as a live registry entry, and the entry
// handle it was made from may be released at once.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>

#include "platform/av_output.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimAVOutput final : public platform::AVOutput {
public:
    static constexpr std::string_view kEmbeddedLocation = "Embedded";
    static constexpr std::string_view kServiceClass = "IOAVService";

    SimAVOutput(FaultInjector& faults, SimRegistry& registry) : faults_(faults), registry_(registry) {}
    ~SimAVOutput() override;

    std::optional<std::string> locationString(std::uint32_t location) override;
    // 0 for a handle that is not an "IOAVService" entry.
    platform::AVServiceRef createServiceRef(platform::Handle service) override;
    pv::Value copyProperty(platform::AVServiceRef ref, std::string_view key) override;
    void release(platform::AVServiceRef ref) override;

    // References created and not yet released.
    std::size_t liveReferences() const;

private:
    FaultInjector& faults_;
    SimRegistry& registry_;
    mutable std::mutex mutex_;
    std::map<platform::AVServiceRef, platform::Handle> refs_;  // reference -> its own entry handle
    platform::AVServiceRef nextRef_ = 0x2001;
};

}  // namespace sim
