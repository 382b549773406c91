/*
 * Answers the boot-time request by writing a record built from the clock into the caller's buffer.
 * read() goes through all its refusals first, and touches the buffer and length only when none
 * applies.
 */
#include "platform/sim/sim_system_information.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace sim {
namespace {

// The boot time as whole seconds and microseconds; nothing for a time that
// the record cannot hold.
std::optional<platform::BootTimeRecord> bootRecord(double seconds) {
    // The magnitude limit keeps the later cast to int64_t in range, where an overflow would be
    // undefined.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e15) return std::nullopt;
    // Rounding down keeps the microseconds non-negative before the epoch: -1.25 becomes -2 seconds
    // and 750000 microseconds.
    double whole = std::floor(seconds);
    double micro = std::round((seconds - whole) * 1e6);
    // Rounding can reach a full second: 5.9999999 gives 1000000 microseconds, carried over to 6
    // seconds and 0.
    if (micro >= 1e6) {
        whole += 1;
        micro = 0;
    }
    return platform::BootTimeRecord{static_cast<std::int64_t>(whole), static_cast<std::int32_t>(micro)};
}

}  // namespace

bool SimSystemInformation::listedAsFailing(std::span<const int> name) {
    const pv::Value m = member_ ? member_() : pv::Value();
    for (const pv::Value& listed : m.get("fails").elements()) {
        // Only a name of the same length can match; a shared prefix is not enough.
        if (listed.count() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            const pv::Value part = listed.at(i);
            same = part.isNumber() && part.asI64() == name[i];
        }
        if (same) return true;
    }
    return false;
}

bool SimSystemInformation::read(std::span<const int> name, std::span<std::uint8_t> buffer, std::size_t& length) {
    if (faults_.shouldFail("systemInformation.read")) return false;
    if (name.size() != 2 || name[0] != platform::kCtlKern || name[1] != platform::kKernBootTime) return false;
    if (listedAsFailing(name)) return false;
    if (buffer.size() < sizeof(platform::BootTimeRecord)) return false;
    const auto record = bootRecord(clock_.bootTime());
    if (!record) return false;
    // The kernel's layout: seconds, microseconds, then padding that reads as zero.
    std::memset(buffer.data(), 0, sizeof(platform::BootTimeRecord));
    // Copying field by field keeps the zeroed padding, which a copy of the whole record could
    // overwrite.
    std::memcpy(buffer.data(), &record->seconds, sizeof record->seconds);
    std::memcpy(buffer.data() + offsetof(platform::BootTimeRecord, microseconds), &record->microseconds,
                sizeof record->microseconds);
    length = sizeof(platform::BootTimeRecord);
    return true;
}

}  // namespace sim
