#include "platform/sim/sim_clock.hpp"

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace sim {

namespace {

std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// "/usr/share/zoneinfo/Europe/Berlin" -> "Europe/Berlin".
std::string zoneFromPath(const std::string& path) {
    constexpr std::string_view marker = "zoneinfo/";
    const auto at = path.rfind(marker);
    return at == std::string::npos ? std::string() : path.substr(at + marker.size());
}

}  // namespace

double realNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double realBootTime() {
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
        return realNow() - (static_cast<double>(up.tv_sec) + static_cast<double>(up.tv_nsec) / 1e9);
    }
    return 0.0;
}

std::string realTimeZone() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        std::string zone = tz;
        if (zone.front() == ':') zone.erase(0, 1);
        if (!zone.empty() && zone.front() == '/') zone = zoneFromPath(zone);
        if (!zone.empty()) return zone;
    }
    std::ifstream file("/etc/timezone");
    std::string line;
    if (std::getline(file, line)) {
        if (std::string zone = trimmed(line); !zone.empty()) return zone;
    }
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        if (std::string zone = zoneFromPath(target.string()); !zone.empty()) return zone;
    }
    return "UTC";
}

void SimClock::setNow(double secondsSince1970) {
    std::lock_guard lock(mutex_);
    now_ = secondsSince1970;
}

void SimClock::setBootTime(double secondsSince1970) {
    std::lock_guard lock(mutex_);
    boot_ = secondsSince1970;
}

void SimClock::setTimeZone(std::string zone) {
    std::lock_guard lock(mutex_);
    zone_ = std::move(zone);
}

double SimClock::now() {
    std::lock_guard lock(mutex_);
    return now_ ? *now_ : realNow();
}

double SimClock::bootTime() {
    std::lock_guard lock(mutex_);
    return boot_ ? *boot_ : realBootTime();
}

std::string SimClock::timeZone() {
    std::lock_guard lock(mutex_);
    return zone_ ? *zone_ : realTimeZone();
}

}  // namespace sim
