// The members a device profile may have: one loader per top-level member,
// each checking the member's shape and applying it to the device.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/sim/device.hpp"
#include "platform/sim/driver.hpp"

namespace sim {

struct ProfileContext {
    Device& device;
    const FileReader& readFile;
};

// False with `error` set to "POINTER: what is wrong".
using MemberLoader = bool (*)(const pv::Value& value, const std::string& path, ProfileContext& context,
                              std::string& error);

struct ProfileMember {
    std::string_view name;
    MemberLoader load;
};

std::span<const ProfileMember> profileMembers();
const ProfileMember* findProfileMember(std::string_view name);

// "registry": entries with their drivers (profile_registry.cpp).
bool loadRegistryMember(const pv::Value& value, const std::string& path, ProfileContext& context, std::string& error);

// "display", "audioSession", "playback", "framebuffer" (display_profile.cpp).
bool loadDisplayMember(const pv::Value& value, const std::string& path, ProfileContext& context, std::string& error);
bool loadAudioSessionMember(const pv::Value& value, const std::string& path, ProfileContext& context,
                            std::string& error);
bool loadPlaybackMember(const pv::Value& value, const std::string& path, ProfileContext& context, std::string& error);
bool loadFramebufferMember(const pv::Value& value, const std::string& path, ProfileContext& context,
                           std::string& error);

// "wifi": the Wi-Fi manager library (wifi_profile.cpp).
bool loadWiFiMember(const pv::Value& value, const std::string& path, ProfileContext& context, std::string& error);

// "accessibility", "persistentIds", "deviceInfo", "installedVersion",
// "bundle", "userLog", "fileAttributes", "systemInformation"
// (system_profile.cpp).
bool loadAccessibilityMember(const pv::Value& value, const std::string& path, ProfileContext& context,
                             std::string& error);
bool loadPersistentIdsMember(const pv::Value& value, const std::string& path, ProfileContext& context,
                             std::string& error);
bool loadDeviceInfoMember(const pv::Value& value, const std::string& path, ProfileContext& context, std::string& error);
bool loadInstalledVersionMember(const pv::Value& value, const std::string& path, ProfileContext& context,
                                std::string& error);
bool loadBundleMember(const pv::Value& value, const std::string& path, ProfileContext& context, std::string& error);
bool loadUserLogMember(const pv::Value& value, const std::string& path, ProfileContext& context, std::string& error);
bool loadFileAttributesMember(const pv::Value& value, const std::string& path, ProfileContext& context,
                              std::string& error);
bool loadSystemInformationMember(const pv::Value& value, const std::string& path, ProfileContext& context,
                                 std::string& error);

}  // namespace sim
