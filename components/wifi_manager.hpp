// The Wi-Fi manager library, which the system is not linked with: loaded on
// first use from its system location and its two entry points resolved by
// name, each kept once it has been found for as long as the platform it was
// loaded from (for the life of the process, in a program that keeps one).
//
// A library or entry point that cannot be had is not fatal: one error line
// names it and gives the loader's reason, and the caller reports the Wi-Fi
// device count as unknown. Nothing is kept after a failure, so a later call
// tries again.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/dynamic_library.hpp"

namespace diag {

// Where the library lies, one path for each operating-system layout.
inline constexpr std::array<std::string_view, 2> kWiFiManagerLibraryPaths = {
    "/usr/lib/zorva/libwifimanager.so",
    "/system/lib/zorva/libwifimanager.so",
};

std::optional<platform::WiFiManagerClientCreateFn> WiFiManagerClientCreateEntryPoint();
std::optional<platform::WiFiManagerClientCopyDevicesFn> WiFiManagerClientCopyDevicesEntryPoint();

}  // namespace diag
