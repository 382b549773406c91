#include "platform/machine_clock.hpp"

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// "/usr/share/zoneinfo/Europe/Berlin" -> "Europe/Berlin"; "" for a path
// outside a zoneinfo folder, which names no zone.
std::string zoneFromPath(const std::string& path) {
    constexpr std::string_view marker = "zoneinfo/";
    const auto at = path.rfind(marker);
    return at == std::string::npos ? std::string() : path.substr(at + marker.size());
}

// The first line of a small text file, read no further than a zone name can
// reach; "" when the file is missing or its first line is longer than that.
std::string firstShortLine(const char* path) {
    constexpr std::size_t kMaxLength = 255;
    std::ifstream file(path);
    std::string line;
    char c = 0;
    while (line.size() <= kMaxLength && file.get(c) && c != '\n') line += c;
    return line.size() > kMaxLength ? std::string() : line;
}

}  // namespace

double machineNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The kernel's boot time in whole seconds stays the same across calls; the
// uptime clock is the fallback.
double machineBootTime() {
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        std::istringstream fields(line);
        std::string name;
        long long seconds = 0;
        if (fields >> name && name == "btime" && fields >> seconds && seconds > 0) {
            return static_cast<double>(seconds);
        }
    }
    timespec up{};
    if (::clock_gettime(CLOCK_BOOTTIME, &up) == 0) {
        return machineNow() - (static_cast<double>(up.tv_sec) + static_cast<double>(up.tv_nsec) / 1e9);
    }
    return 0.0;
}

std::string zoneNameFromTZ(std::string_view value) {
    std::string zone(value);
    if (!zone.empty() && zone.front() == ':') zone.erase(0, 1);
    if (!zone.empty() && zone.front() == '/') zone = zoneFromPath(zone);
    return zone;
}

std::string machineTimeZone() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr) {
        if (std::string zone = zoneNameFromTZ(tz); !zone.empty()) return zone;
    }
    if (std::string zone = trimmed(firstShortLine("/etc/timezone")); !zone.empty()) return zone;
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        if (std::string zone = zoneFromPath(target.string()); !zone.empty()) return zone;
    }
    return "UTC";
}

}  // namespace platform
