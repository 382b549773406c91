// The members a device profile may have: one loader per top-level member,
// each checking the member's shape and applying it to the device.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "platform/sim/device.hpp"
#include "platform/sim/driver.hpp"

namespace sim {

struct ProfileContext {
    Device& device;
    const FileReader& readFile;
};

// Fails with a status whose message is "POINTER: what is wrong".
using MemberLoader = diag::Status (*)(const pv::Value& value, const ProfilePath& path, ProfileContext& context);

struct ProfileMember {
    std::string_view name;
    MemberLoader load;
};

std::span<const ProfileMember> profileMembers();
const ProfileMember* findProfileMember(std::string_view name);

// "registry": entries with their drivers (profile_registry.cpp).
diag::Status loadRegistryMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);

// "display", "audioSession", "playback", "framebuffer" (display_profile.cpp).
diag::Status loadDisplayMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadAudioSessionMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadPlaybackMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadFramebufferMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);

// "wifi": the Wi-Fi manager library (wifi_profile.cpp).
diag::Status loadWiFiMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);

// "accessibility", "persistentIds", "deviceInfo", "installedVersion",
// "bundle", "userLog", "fileAttributes", "systemInformation"
// (system_profile.cpp).
diag::Status loadAccessibilityMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadPersistentIdsMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadDeviceInfoMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadInstalledVersionMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadBundleMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadUserLogMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadFileAttributesMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);
diag::Status loadSystemInformationMember(const pv::Value& value, const ProfilePath& path, ProfileContext& context);

}  // namespace sim
