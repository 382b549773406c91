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

void addEntries(fuzz::FuzzInput& input, sim::SimRegistry& registry) {
    std::vector<std::string> ids;
    while (!input.empty() && ids.size() < kMaxEntries) {
        const std::uint8_t planes = input.u8();
        const std::uint8_t parent = input.u8();
        sim::EntrySpec spec;
        spec.id = "e" + std::to_string(ids.size());
        spec.className = "FuzzEntry";
        spec.name = input.text8();
        spec.planes.clear();
        if (planes & fuzz::kRegistryPlaneService) spec.planes.emplace_back("IOService");
        if (planes & fuzz::kRegistryPlaneDeviceTree) spec.planes.emplace_back("IODeviceTree");
        if (parent < ids.size()) spec.parent = ids[parent];
        spec.properties = pv::Dictionary();
        const std::size_t count = std::min<std::size_t>(input.u8(), kMaxProperties);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string key = input.text8();
            const std::uint8_t kind = input.u8();
            const std::string payload = input.text8();
            spec.properties.set(key, fuzz::registryPropertyValue(kind, payload));
        }
        ids.push_back(spec.id);
        registry.addEntry(std::move(spec));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const auto capacity = static_cast<std::int8_t>(input.u8());
    const std::uint8_t flags = input.u8();
    const std::uint8_t failAt = input.u8();
    const std::string spec = input.text8();
    const std::string value = input.text8();

    sim::FaultInjector faults;
    auto registry = std::make_shared<sim::SimRegistry>(faults);
    addEntries(input, *registry);
    auto current = std::make_shared<platform::Platform>();
    current->registry = registry;
    platform::setCurrent(current);
    faults.failAt = failAt;

    const char* valuePointer = (flags & fuzz::kRegistryFlagValue) != 0 ? value.c_str() : nullptr;
    if ((flags & fuzz::kRegistryFlagByName) != 0) {
        platform::findDeviceWithName(valuePointer);
    } else {
        std::array<platform::Handle, 128> entries{};
        std::int32_t count = -7;
        const int status = platform::FindDevicesWithProp(spec.c_str(), valuePointer, entries.data(), capacity, &count);
        if (capacity <= 0) FUZZ_CHECK(status == 1 && count == -7);
        if (count != -7) {
            FUZZ_CHECK(count >= 0);
            const auto stored = static_cast<std::size_t>(std::min<std::int32_t>(count, capacity));
            for (std::size_t i = stored; i < entries.size(); ++i) FUZZ_CHECK(entries[i] == 0);
            for (std::size_t i = 0; i < stored; ++i) {
                FUZZ_CHECK(registry->className(entries[i]) == "FuzzEntry");
                registry->release(entries[i]);
            }
        }
    }
    FUZZ_CHECK(registry->live().total() == 0);
    platform::setCurrent(nullptr);
    return 0;
}
