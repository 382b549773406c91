// The defects list: a word that is not read, the factory defect count, the
// entry count E, then E entries of 32 bytes.
#include <cstdint>
#include <string_view>

#include "nandinfo/controller/dictionary_helpers.hpp"
#include "nandinfo/logs/list_handlers.hpp"
#include "nandinfo/logs/structured_record.hpp"
#include "platform/wire.hpp"
#include "platform/log_format.hpp"

namespace nandinfo {
namespace {

constexpr std::uint64_t kHeaderBytes = 12;
constexpr std::uint64_t kEntryBytes = 32;
// That controller reports reasons that already include the defect mode.
constexpr std::string_view kUnadjustedReasonsClass = "RIRArozida";

void setI32(const pv::Value& dictionary, std::string_view key, std::uint32_t raw) {
    const std::int32_t value = static_cast<std::int32_t>(raw);
    setNumberValueForType(dictionary, key, &value, kNumberCodeInt32);
}

// The reason with the defect mode folded in; the sum wraps in 32 bits as the
// driver's own arithmetic does.
std::uint32_t adjustedReason(std::uint32_t reason, std::uint32_t mode) {
    switch (mode) {
        case 0: return reason;
        case 1: return reason + 200;
        case 2: return reason + 100;
        default: platform::consoleErr("Encountered unexpected defectMode: 0x%x", mode); return reason;
    }
}

pv::Value defectRecord(std::span<const std::uint8_t> entry, bool adjustReason) {
    std::uint32_t reason = platform::wire::loadLE32(entry, 16);
    if (adjustReason) reason = adjustedReason(reason, platform::wire::loadLE32(entry, 28));
    pv::Value record = pv::Dictionary();
    setI32(record, "Bus", platform::wire::loadLE16(entry, 0));
    setI32(record, "CE", platform::wire::loadLE16(entry, 2));
    setI32(record, "CAU", platform::wire::loadLE32(entry, 4));
    setI32(record, "Block", platform::wire::loadLE32(entry, 8));
    setI32(record, "Cycle", platform::wire::loadLE32(entry, 12));
    setI32(record, "Reason", reason);
    setI32(record, "Page", platform::wire::loadLE32(entry, 20));
    record.set("Temperature", pv::I8(static_cast<std::int8_t>(platform::wire::loadLE(entry, 24, 1))));
    return record;
}

}  // namespace

bool handleDefectsList(std::span<const std::uint8_t> buffer, const pv::Value& characteristics,
                       std::string_view className) {
    const bool adjustReason = className != kUnadjustedReasonsClass;
    if (buffer.size() < kHeaderBytes) {
        platform::consoleErr("data cannot be parsed");
        return false;
    }

    const pv::Value summary = pv::Dictionary();
    setI32(summary, "Factory Count", platform::wire::loadLE32(buffer, 4));
    if (characteristics.isDictionary()) {
        const pv::Value desc = characteristics.get("nand-device-desc");
        if (desc.isNumber()) {
            const std::int32_t value = desc.asI32();
            setNumberValueForType(summary, "com.zorva.NANDInfo.nandDesc", &value, kNumberCodeInt32);
        }
    }
    logStorageStructuredRecord(summary);

    // The count comes from the driver: only entries wholly inside the buffer
    // are read.
    const std::uint64_t stated = platform::wire::loadLE32(buffer, 8);
    const std::uint64_t whole = (buffer.size() - kHeaderBytes) / kEntryBytes;
    const std::uint64_t logged = stated < whole ? stated : whole;
    for (std::uint64_t e = 0; e < logged; ++e) {
        logStorageStructuredRecord(
            defectRecord(buffer.subspan(kHeaderBytes + kEntryBytes * e, kEntryBytes), adjustReason));
    }
    if (logged < stated) {
        platform::consoleErr("data cannot be parsed");
        return false;
    }
    return true;
}

}  // namespace nandinfo
