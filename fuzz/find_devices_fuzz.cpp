// FindDevicesWithProp (and findDeviceWithName) over a simulated registry whose
// entries, planes and properties come from the input (registry_input.hpp),
// with one registry call failed when the input asks. Every handle the search
// hands back is released here; afterwards the registry must hold none.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/fuzz_input.hpp"
#include "fuzz/registry_input.hpp"
#include "platform/platform.hpp"
#include "platform/registry_helpers.hpp"
#include "platform/sim/device.hpp"

namespace {

constexpr std::size_t kMaxEntries = 64;
constexpr std::size_t kMaxProperties = 8;

// Reads entries until the input runs out or the limit is reached, so every other field must be
// read before this is called.
void addEntries(fuzz::FuzzInput& input, sim::SimRegistry& registry) {
    std::vector<std::string> ids;
    while (!input.empty() && ids.size() < kMaxEntries) {
        const std::uint8_t planes = input.u8();
        const std::uint8_t parent = input.u8();
        sim::EntryDescriptor descriptor;
        descriptor.id = "e" + std::to_string(ids.size());
        descriptor.className = "FuzzEntry";
        descriptor.name = input.text8();
        // Starts from no planes, so membership comes from the input bits alone and an entry may
        // lie in neither plane.
        descriptor.planes.clear();
        if (planes & fuzz::kRegistryPlaneService) descriptor.planes.emplace_back("IOService");
        if (planes & fuzz::kRegistryPlaneDeviceTree) descriptor.planes.emplace_back("IODeviceTree");
        // Only ids made so far qualify, which rules out cycles: for the third entry, parent byte 1
        // means e1, while byte 2 leaves the descriptor's default parent.
        if (parent < ids.size()) descriptor.parent = ids[parent];
        descriptor.properties = pv::Dictionary();
        const std::size_t count = std::min<std::size_t>(input.u8(), kMaxProperties);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string key = input.text8();
            const std::uint8_t kind = input.u8();
            const std::string payload = input.text8();
            descriptor.properties.set(key, fuzz::registryPropertyValue(kind, payload));
        }
        // Recorded before the add and whatever its result, so a later entry can name a refused one
        // as its parent.
        ids.push_back(descriptor.id);
        // A repeated id or an unknown parent is refused; that is part of what is tried.
        static_cast<void>(registry.addEntry(std::move(descriptor)));
    }
}

}  // namespace

// The order of reads is the input format: capacity, flags, failing call, search text, value text,
// then the entries. Changing it changes what existing inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    // Signed, so bytes from 0x80 up try negative capacities; the largest, 127, still leaves one of
    // the 128 array slots unused.
    const auto capacity = static_cast<std::int8_t>(input.u8());
    const std::uint8_t flags = input.u8();
    const std::uint8_t failAt = input.u8();
    const std::string search = input.text8();
    const std::string value = input.text8();

    sim::FaultInjector faults;
    auto registry = std::make_shared<sim::SimRegistry>(faults);
    addEntries(input, *registry);
    auto current = std::make_shared<platform::Platform>();
    current->registry = registry;
    platform::setCurrent(current);
    // Set once the entries are in place, so the failure chosen by the input does not disturb
    // building the registry.
    faults.failAt = failAt;

    // Without the flag the search gets a null pointer, which differs from an empty text.
    const char* valuePointer = (flags & fuzz::kRegistryFlagValue) != 0 ? value.c_str() : nullptr;
    if ((flags & fuzz::kRegistryFlagByName) != 0) {
        platform::findDeviceWithName(valuePointer);
    } else {
        std::array<platform::Handle, 128> entries{};
        // A marker no real count can equal; finding it unchanged means the search returned without
        // writing a count.
        std::int32_t count = -7;
        const int status =
            platform::FindDevicesWithProp(search.c_str(), valuePointer, entries.data(), capacity, &count);
        if (capacity <= 0) FUZZ_CHECK(status == 1 && count == -7);
        if (count != -7) {
            FUZZ_CHECK(count >= 0);
            // The count may exceed the capacity: 5 matches with room for 3 leave 3 handles to
            // release. The capacity check above has already ruled out a negative number here.
            const auto stored = static_cast<std::size_t>(std::min<std::int32_t>(count, capacity));
            // The array began zeroed, so a nonzero slot here would be a handle written beyond
            // those reported.
            for (std::size_t i = stored; i < entries.size(); ++i) FUZZ_CHECK(entries[i] == 0);
            for (std::size_t i = 0; i < stored; ++i) {
                // The class name is asked while the handle is still held, before its release.
                FUZZ_CHECK(registry->className(entries[i]) == "FuzzEntry");
                registry->release(entries[i]);
            }
        }
    }
    // Applies to both kinds of search and to failed calls too, so error paths must also give back
    // what they took.
    FUZZ_CHECK(registry->live().total() == 0);
    // Clears the global platform before the local fault injector it was built with goes out of
    // scope, so the next run starts without it.
    platform::setCurrent(nullptr);
    return 0;
}
