/*
 * Loads a pretend Wi-Fi manager library and hands out its entry points as callable objects.
 * Loading takes one snapshot of the member, which the library and its entry points then share
 * unchanged. The client count, error text and its mutex are held through shared pointers, so they
 * outlive the loader while a library or client still needs them.
 */
#include "platform/sim/sim_dynamic_library.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace sim {
namespace {

// A profile is refused above this; a member set in code is held to it too.
constexpr std::uint64_t kMaxWiFiDevices = 1024;

// What the Wi-Fi manager answers, fixed when it is loaded.
struct WiFiManagerState {
    pv::Value devices;  // a count, or none / null for no device list
    bool clientFails = false;
    std::vector<std::string> unresolved;
};

// Lookups report their failures through the loader that made the library;
// the loader's error slot is shared, so a library that outlives its device
// still has somewhere to write.
class SimWiFiManagerLibrary final : public platform::DynamicLibrary {
public:
    // The state becomes shared and const here, so entry points can hold it after the library
    // itself is released and read it without a lock.
    SimWiFiManagerLibrary(std::string path, WiFiManagerState state, std::shared_ptr<std::atomic<long>> liveClients,
                          std::shared_ptr<std::mutex> errorMutex, std::shared_ptr<std::string> lastError)
        : path_(std::move(path)),
          state_(std::make_shared<const WiFiManagerState>(std::move(state))),
          liveClients_(std::move(liveClients)),
          errorMutex_(std::move(errorMutex)),
          lastError_(std::move(lastError)) {}

    // An unknown name and one listed as unresolved fail alike: the error text is set and an empty
    // any comes back. The any holds the exact function type of the entry point, which the caller
    // must name to get it out.
    std::any symbol(std::string_view name) override {
        const bool known =
            name == platform::kWiFiManagerClientCreateName || name == platform::kWiFiManagerClientCopyDevicesName;
        const auto& unresolved = state_->unresolved;
        if (!known || std::find(unresolved.begin(), unresolved.end(), name) != unresolved.end()) {
            std::lock_guard lock(*errorMutex_);
            *lastError_ = path_ + ": undefined symbol: " + std::string(name);
            return {};
        }
        if (name == platform::kWiFiManagerClientCreateName) return platform::WiFiManagerClientCreateFn(create());
        return platform::WiFiManagerClientCopyDevicesFn(copyDevices());
    }

private:
    platform::WiFiManagerClientCreateFn create() const {
        return [state = state_, live = liveClients_](const void*, std::int32_t) -> platform::WiFiManagerClientRef {
            if (state->clientFails) return nullptr;
            ++*live;
            // The pointer is only a non-null handle, which copyDevices() tests but never reads
            // through. The deleter frees nothing; it takes back the count added above once the
            // last copy of the reference goes.
            return platform::WiFiManagerClientRef(state.get(), [live](const void*) { --*live; });
        };
    }

    platform::WiFiManagerClientCopyDevicesFn copyDevices() const {
        return [state = state_](const platform::WiFiManagerClientRef& client) -> pv::Value {
            const pv::Value& devices = state->devices;
            if (!client || !devices.isNumber()) return {};
            pv::Value list = pv::Array();
            // A negative count gives an empty list, unlike a missing or null one, which gives no
            // list. A count of 2 gives wlan0 and wlan1; 5000 is cut to 1024.
            const bool negative = pv::isSignedType(devices.numberType()) && devices.asI64() < 0;
            const std::uint64_t count = negative ? 0 : std::min(devices.asU64(), kMaxWiFiDevices);
            for (std::uint64_t i = 0; i < count; ++i) {
                list.append(pv::Dictionary({{"InterfaceName", pv::String("wlan" + std::to_string(i))}}));
            }
            return list;
        };
    }

    std::string path_;
    std::shared_ptr<const WiFiManagerState> state_;
    std::shared_ptr<std::atomic<long>> liveClients_;
    std::shared_ptr<std::mutex> errorMutex_;
    std::shared_ptr<std::string> lastError_;
};

}  // namespace

SimDynamicLibraryLoader::SimDynamicLibraryLoader(FaultInjector& faults, std::function<pv::Value()> member)
    : faults_(faults), member_(std::move(member)) {}

void SimDynamicLibraryLoader::setLastError(std::string text) {
    std::lock_guard lock(*errorMutex_);
    *lastError_ = std::move(text);
}

std::string SimDynamicLibraryLoader::lastError() {
    std::lock_guard lock(*errorMutex_);
    // The copy is made before the lock is released, so a failing lookup on another thread cannot
    // change it midway.
    return *lastError_;
}

// The Wi-Fi manager lies at the first candidate path; the other candidates
// are layouts this device does not have.
std::shared_ptr<platform::DynamicLibrary> SimDynamicLibraryLoader::load(
    std::span<const std::string_view> candidatePaths) {
    const pv::Value member = member_();
    const bool present = member.isDictionary() && member.get("library").str() != "missing";
    if (candidatePaths.empty()) {
        setLastError("no library path given");
        return nullptr;
    }
    // The fault point is asked even when the library is absent, but not for an empty path list.
    // The error names the last candidate, as if each had been tried in turn.
    if (faults_.shouldFail("loader.load") || !present) {
        setLastError(std::string(candidatePaths.back()) +
                     ": cannot open shared object file: No such file or directory");
        return nullptr;
    }
    WiFiManagerState state;
    state.devices = member.get("devices");
    state.clientFails = member.get("clientFails").asBool();
    for (const pv::Value& name : member.get("unresolved").elements()) state.unresolved.push_back(name.str());
    ++loads_;
    return std::make_shared<SimWiFiManagerLibrary>(std::string(candidatePaths.front()), std::move(state), liveClients_,
                                                   errorMutex_, lastError_);
}

}  // namespace sim
