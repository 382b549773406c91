#include "components/component_storage.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "nandinfo/health/health_summary.hpp"
#include "platform/da_component_util.hpp"
#include "platform/platform.hpp"
#include "pv/utf8.hpp"
#include "reporter/value_helpers.hpp"

namespace diag {
namespace {

// Tried in this order for the serial number.
constexpr std::array<std::string_view, 2> kStorageControllerClasses = {
    "ZorvaEmbeddedNVMeController",
    "ZorvaANS2NVMeController",
};
constexpr std::string_view kSerialNumberProperty = "Serial Number";

// The device-answer service's names for the two "DiskUsage" entries.
constexpr std::string_view kDiskUsageAnswer = "DiskUsage";
constexpr std::string_view kAmountDataAvailable = "amountDataAvailable";
constexpr std::string_view kTotalDiskCapacity = "totalDiskCapacity";

// The decimal text of a byte count the device answered, or none for an entry
// that is missing or not a number.
pv::Value diskUsageEntry(std::string_view entry) {
    const pv::Value usage = platform::answers().copyAnswer(kDiskUsageAnswer);
    const pv::Value count = usage.get(entry);
    if (!count.isNumber()) return {};
    return pv::String(count.describe());
}

}  // namespace

bool ComponentStorage::isPresent() { return true; }

void ComponentStorage::populateAttributes(pv::Value& attributes) {
    attributes.set("nandCapacity", dataCapacity());
    attributes.set("nandAvailable", dataAvailable());
    attributes.set("nandTotalDiskCapacity", totalDiskCapacity());
    attributes.set("serialNumber", serialNumber());
    // Storing none leaves the key absent, which is what an absent summary
    // should look like to the host.
    attributes.set("nandInfo", nandinfo::CopyDravonNANDInfo());
}

pv::Value ComponentStorage::dataCapacity() const {
    platform::FileSystemStatistics statistics{};
    if (!platform::fileSystem().statistics("/", statistics)) return pv::Null();
    std::uint64_t bytes = 0;
    // A product that wraps would report a plausible but wrong size.
    if (__builtin_mul_overflow(statistics.blockCount, statistics.blockSize, &bytes)) return pv::Null();
    return pv::String(std::to_string(bytes));
}

pv::Value ComponentStorage::dataAvailable() const { return stringOrNull(diskUsageEntry(kAmountDataAvailable)); }

pv::Value ComponentStorage::totalDiskCapacity() const { return stringOrNull(diskUsageEntry(kTotalDiskCapacity)); }

pv::Value ComponentStorage::serialNumber() const {
    for (std::string_view className : kStorageControllerClasses) {
        const pv::Value bytes =
            platform::DAComponentUtil::getIORegistryClass(className, kSerialNumberProperty, pv::Value());
        if (bytes.isNone()) continue;
        const std::span<const std::uint8_t> raw = bytes.bytes();
        const std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
        if (!pv::isValidUtf8(text)) return pv::Null();
        return stringOrNull(pv::String(text));
    }
    return pv::Null();
}

}  // namespace diag
