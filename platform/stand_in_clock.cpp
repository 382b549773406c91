// The machine's own clock, boot time and time zone, for a platform without a
// clock of its own.
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

double realNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The kernel's boot time in whole seconds ("btime" in /proc/stat) stays the
// same across calls; the uptime clock is the fallback.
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
    timespec uptime{};
    if (clock_gettime(CLOCK_BOOTTIME, &uptime) == 0) {
        return realNow() - (static_cast<double>(uptime.tv_sec) + static_cast<double>(uptime.tv_nsec) / 1e9);
    }
    return realNow();
}

// The zone name after ".../zoneinfo/" in a path, or the text itself.
std::string zoneFromPath(std::string_view text) {
    constexpr std::string_view marker = "zoneinfo/";
    auto at = text.rfind(marker);
    return std::string(at == std::string_view::npos ? text : text.substr(at + marker.size()));
}

std::string realTimeZone() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        std::string_view zone(tz);
        if (zone.front() == ':') zone.remove_prefix(1);
        if (!zone.empty()) return zoneFromPath(zone);
    }
    std::ifstream file("/etc/timezone");
    std::string line;
    if (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) return line;
    }
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        std::string zone = zoneFromPath(target.string());
        if (!zone.empty() && zone != target.string()) return zone;
    }
    return "UTC";
}

class MachineClock final : public Clock {
public:
    double now() override { return realNow(); }
    double bootTime() override { return realBootTime(); }
    std::string timeZone() override { return realTimeZone(); }
};

}  // namespace

Clock& clock() {
    static MachineClock instance;
    return instance;
}

}  // namespace platform::standin
