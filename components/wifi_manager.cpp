/*
 * Finds the Wi-Fi manager's entry points by name and caches them with the library in per-platform
 * state. Both public functions pass through one template, which looks in the cache, loads the
 * library if needed, then resolves and type-checks the symbol. One mutex covers all these steps.
 */
#include "components/wifi_manager.hpp"

#include <memory>
#include <mutex>
#include <string>

#include "platform/log_format.hpp"
#include "platform/platform.hpp"

namespace diag {
namespace {

constexpr int kLogCategory = 6;

// Kept in the state of the platform the library was loaded from.
struct WiFiManager {
    // Guards the three fields below, which are filled in on demand.
    std::mutex mutex;
    // Holding the library here keeps it loaded while the cached function pointers into it can
    // still be called.
    std::shared_ptr<platform::DynamicLibrary> library;
    std::optional<platform::WiFiManagerClientCreateFn> clientCreate;
    std::optional<platform::WiFiManagerClientCopyDevicesFn> clientCopyDevices;
};

std::string candidateList() {
    std::string list;
    for (std::string_view path : kWiFiManagerLibraryPaths) {
        if (!list.empty()) list += ", ";
        list += path;
    }
    return list;
}

// The library, loading it when it is not loaded yet. The caller holds the mutex.
platform::DynamicLibrary* library(WiFiManager& manager) {
    if (!manager.library) {
        platform::DynamicLibraryLoader& loader = platform::dynamicLibraryLoader();
        manager.library = loader.load(kWiFiManagerLibraryPaths);
        if (!manager.library) {
            platform::diagLog(kLogCategory, platform::DiagLevel::Error,
                              "Could not load the Wi-Fi manager library (%s): %s", candidateList(), loader.lastError());
        }
    }
    return manager.library.get();
}

// The member pointer picks which cached field to fill, so the type of that field also fixes the
// type the symbol must have.
template <typename Fn> std::optional<Fn> resolve(std::optional<Fn> WiFiManager::*slot, std::string_view name) {
    // This reference keeps the state alive during the call; being declared before the lock, it is
    // released after the mutex is unlocked.
    const std::shared_ptr<WiFiManager> held = platform::stateSlot<WiFiManager>();
    WiFiManager& manager = *held;
    std::lock_guard lock(manager.mutex);
    std::optional<Fn>& cached = manager.*slot;
    if (cached) return cached;
    platform::DynamicLibrary* lib = library(manager);
    if (lib == nullptr) return std::nullopt;
    const std::any symbol = lib->symbol(name);
    // The cast matches only the exact function type and gives null for an empty or differently
    // typed symbol, so nothing is cached unless it can be called.
    if (const Fn* fn = std::any_cast<Fn>(&symbol); fn != nullptr && *fn) {
        cached = *fn;
        return cached;
    }
    const std::string why = symbol.has_value() ? "the entry point does not have the expected type"
                                               : platform::dynamicLibraryLoader().lastError();
    platform::diagLog(kLogCategory, platform::DiagLevel::Error, "Could not resolve %s in the Wi-Fi manager library: %s",
                      name, why);
    return std::nullopt;
}

}  // namespace

std::optional<platform::WiFiManagerClientCreateFn> WiFiManagerClientCreateEntryPoint() {
    return resolve(&WiFiManager::clientCreate, platform::kWiFiManagerClientCreateName);
}

std::optional<platform::WiFiManagerClientCopyDevicesFn> WiFiManagerClientCopyDevicesEntryPoint() {
    return resolve(&WiFiManager::clientCopyDevices, platform::kWiFiManagerClientCopyDevicesName);
}

}  // namespace diag
