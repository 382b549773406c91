/*
 * Hands out numbered references, each mapped to a registry handle retained for it alone. Creation
 * checks the entry's class, retains it and files it under the next number; reads and releases look
 * the number up again. The mutex guards the map and the counter, and in reads and releases it is
 * dropped before the registry is called.
 */
#include "platform/sim/sim_av_output.hpp"

namespace sim {

SimAVOutput::~SimAVOutput() {
    // The registry outlives this service; give back what callers leaked so the
    // registry's own bookkeeping stays whole.
    for (const auto& [ref, entry] : refs_) registry_.release(entry);
}

std::optional<std::string> SimAVOutput::locationString(std::uint32_t location) {
    if (faults_.shouldFail("avOutput.locationString")) return std::nullopt;
    if (location != platform::kAVOutputLocationEmbedded) return std::nullopt;
    return std::string(kEmbeddedLocation);
}

platform::AVServiceRef SimAVOutput::createServiceRef(platform::Handle service) {
    if (faults_.shouldFail("avOutput.createServiceRef")) return 0;
    if (registry_.className(service) != kServiceClass) return 0;
    const platform::Handle entry = registry_.retain(service);
    if (entry == 0) return 0;
    std::lock_guard lock(mutex_);
    // Reference numbers are never reused; once they run out nothing more is made.
    if (nextRef_ == 0) {
        // The handle was retained before the counter was checked, so it has to go back here or the
        // entry would stay live.
        registry_.release(entry);
        return 0;
    }
    const platform::AVServiceRef ref = nextRef_++;
    refs_.emplace(ref, entry);
    return ref;
}

pv::Value SimAVOutput::copyProperty(platform::AVServiceRef ref, std::string_view key) {
    if (faults_.shouldFail("avOutput.copyProperty")) return {};
    platform::Handle entry = 0;
    {
        std::lock_guard lock(mutex_);
        const auto it = refs_.find(ref);
        if (it == refs_.end()) return {};
        entry = it->second;
    }
    return registry_.copyProperty(entry, key);
}

void SimAVOutput::release(platform::AVServiceRef ref) {
    platform::Handle entry = 0;
    {
        std::lock_guard lock(mutex_);
        const auto it = refs_.find(ref);
        if (it == refs_.end()) return;
        entry = it->second;
        refs_.erase(it);
    }
    // The map entry is already erased under the lock, so a second release of the same reference
    // finds nothing and the handle is given back once.
    registry_.release(entry);
}

std::size_t SimAVOutput::liveReferences() const {
    std::lock_guard lock(mutex_);
    return refs_.size();
}

}  // namespace sim
