// The four-character keys under which the temperature reporter prints the
// machine's sensors. A sensor is named by its thermal zone's "type", or by its
// hwmon chip's "name" and the sensor's "label":
//
//   TCPU  the CPU package: zone x86_pkg_temp or cpu*; hwmon label "Package id N",
//         "Tctl" or "Tdie"; hwmon chip cpu_thermal
//   TSOC  a system-on-chip zone or chip: soc*
//   TGPU  a graphics zone or chip: *gpu*, nouveau, radeon
//   TNND  the NVMe drive's composite temperature: chip nvme, label "Composite"
//         (or no label)
//   TS00  every other sensor, numbered in the order found (TS00 to TS99), and
//         a second sensor that would take a key already given out
//
// Names are compared without regard to case. Sensors past TS99 are left out.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace host {

// The named key of a sensor ("TCPU", ...) or "" when it is one to number.
std::string namedSensorKey(std::string_view zoneOrChip, std::string_view label);

// Hands out unique keys in order.
class SensorKeys {
public:
    std::optional<std::string> next(std::string_view zoneOrChip, std::string_view label);

private:
    std::set<std::string, std::less<>> used_;
    unsigned numbered_ = 0;
};

// The sensor location that the temperature reporter turns back into the key:
// the four characters from the most significant byte down.
std::int32_t locationOfKey(std::string_view key);

}  // namespace host
