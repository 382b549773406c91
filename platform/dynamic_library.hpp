// The dynamic library loader, for libraries the system is not linked with (the
// Wi-Fi manager). A loaded library hands out its entry points by name.
//
// An entry point comes back as a std::any holding a std::function of the
// signature its name stands for; a caller that finds another type in it treats
// the entry point as missing. The Wi-Fi manager's two entry points are named
// and typed below.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace platform {

class DynamicLibrary {
public:
    virtual ~DynamicLibrary() = default;
    // The entry point of that name, or an empty std::any (the loader's error
    // text then says why).
    virtual std::any symbol(std::string_view name) = 0;
};

class DynamicLibraryLoader {
public:
    virtual ~DynamicLibraryLoader() = default;
    // What the current platform hands out when it lacks this service.
    static DynamicLibraryLoader& standIn();
    // The first of the candidate paths that loads, or null.
    virtual std::shared_ptr<DynamicLibrary> load(std::span<const std::string_view> candidatePaths) = 0;
    // Why the last load or symbol lookup failed, in the loader's words.
    virtual std::string lastError() = 0;
};

// The Wi-Fi manager library.
inline constexpr std::string_view kWiFiManagerClientCreateName = "WiFiManagerClientCreate";
inline constexpr std::string_view kWiFiManagerClientCopyDevicesName = "WiFiManagerClientCopyDevices";

// A Wi-Fi manager client; released when its last reference goes.
using WiFiManagerClientRef = std::shared_ptr<const void>;
// (allocator, options): a new client, or null. A null allocator is the default one.
using WiFiManagerClientCreateFn = std::function<WiFiManagerClientRef(const void* allocator, std::int32_t options)>;
// (client): the client's Wi-Fi devices as an array, or none.
using WiFiManagerClientCopyDevicesFn = std::function<pv::Value(const WiFiManagerClientRef& client)>;

}  // namespace platform
