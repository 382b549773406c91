#include "nandinfo/logs/log_date_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace nandinfo {
namespace {

// A name the zone database resolves below its own directory: relative, made
// of plain components, no "." or ".." step that could lead out of it.
bool isPlainZoneName(std::string_view zone) {
    if (zone.empty() || zone.size() > 255) return false;
    std::size_t start = 0;
    while (start <= zone.size()) {
        const std::size_t end = std::min(zone.find('/', start), zone.size());
        const std::string_view step = zone.substr(start, end - start);
        if (step.empty() || step == "." || step == "..") return false;
        for (const char c : step) {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                               c == '_' || c == '-' || c == '+' || c == '.';
            if (!plain) return false;
        }
        start = end + 1;
    }
    return true;
}

std::mutex& zoneMutex() {
    static std::mutex m;
    return m;
}

// Makes `rule` the process's zone for the scope and puts the caller's back
// afterwards, however the scope is left.
class ScopedProcessZone {
public:
    explicit ScopedProcessZone(const std::string& rule) {
        if (const char* previous = std::getenv("TZ")) saved_ = previous;
        ::setenv("TZ", rule.c_str(), 1);
        ::tzset();
    }
    ~ScopedProcessZone() {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedProcessZone(const ScopedProcessZone&) = delete;
    ScopedProcessZone& operator=(const ScopedProcessZone&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace

std::string NLWDateText(double secondsSince1970, std::string_view timeZone) {
    // Far enough for any calendar year an int holds, and well inside time_t.
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 6.7e16) return {};
    const auto whole = static_cast<std::time_t>(std::floor(secondsSince1970));
    // ":NAME" reads the named file of the database; "UTC0" is a rule needing none.
    const std::string rule = isPlainZoneName(timeZone) ? ":" + std::string(timeZone) : std::string("UTC0");
    std::tm local{};
    {
        std::lock_guard lock(zoneMutex());
        ScopedProcessZone zone(rule);
        if (::localtime_r(&whole, &local) == nullptr) return {};
    }
    // "yyyy" is the year of the era: 1 BC is year 1, not 0.
    long long year = static_cast<long long>(local.tm_year) + 1900;
    if (year < 1) year = 1 - year;
    const long offset = local.tm_gmtoff;
    const long magnitude = std::labs(offset);
    char text[96];
    int n = std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d %c%02ld%02ld", year, local.tm_mon + 1,
                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                          magnitude / 3600, magnitude / 60 % 60);
    // "Z" carries seconds only for the old zones whose offset had them.
    if (n > 0 && magnitude % 60 != 0 && static_cast<std::size_t>(n) + 3 <= sizeof text) {
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%02ld", magnitude % 60);
    }
    if (n <= 0) return {};
    return std::string(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1));
}

}  // namespace nandinfo
