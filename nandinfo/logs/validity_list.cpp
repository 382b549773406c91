// The band statistics as the validity list: a record count C and a skip count
// S, S skipped 8-byte entries, then C records of 20 bytes (list number at 4,
// value at 8).
#include <array>
#include <cstdint>

#include "nandinfo/controller/dictionary_helpers.hpp"
#include "nandinfo/controller/library_state.hpp"
#include "nandinfo/logs/list_handlers.hpp"
#include "nandinfo/logs/storage_log_writer.hpp"
#include "nandinfo/logs/structured_log.hpp"
#include "platform/log_format.hpp"
#include "platform/wire.hpp"
#include "pv/format.hpp"

namespace nandinfo {
namespace {

constexpr std::uint64_t kHeaderBytes = 8;
constexpr std::uint64_t kSkippedEntryBytes = 8;
constexpr std::uint64_t kRecordBytes = 20;
constexpr std::uint32_t kListNumbers = 16;

}  // namespace

bool handleValidityList(std::span<const std::uint8_t> buffer, const pv::Value&, std::string_view) {
    const StructuredLogSettings settings = libraryState()->structuredLog;
    if (!settings.needValidityList) return true;

    // The counts come from the driver: read them only when they are there,
    // and size what they announce in 64 bits.
    if (buffer.size() < kHeaderBytes) {
        platform::consoleErr("data cannot be parsed");
        return false;
    }
    const std::uint64_t records = platform::wire::loadLE(buffer, 0, 4);
    const std::uint64_t skipped = platform::wire::loadLE(buffer, 4, 4);
    const std::uint64_t recordsAt = kHeaderBytes + kSkippedEntryBytes * skipped;
    if (records == 0 || buffer.size() < recordsAt + kRecordBytes * records) {
        platform::consoleErr("data cannot be parsed");
        return false;
    }

    pv::Value figures = pv::Dictionary();
    figures.set("IntermediateWamp", pv::F64(settings.currentSysWamp));
    figures.set("UserWamp", pv::F64(settings.currentUserWamp));
    DumpNANDInfo(figures);

    // One pass sorts the values into their lists, in buffer order.
    std::array<pv::Value, kListNumbers> lists;
    for (pv::Value& list : lists) list = pv::Array();
    for (std::uint64_t r = 0; r < records; ++r) {
        const std::uint64_t at = recordsAt + kRecordBytes * r;
        const std::uint64_t listNumber = platform::wire::loadLE(buffer, at + 4, 4);
        if (listNumber >= kListNumbers) continue;
        const std::int32_t value = static_cast<std::int32_t>(platform::wire::loadLE(buffer, at + 8, 4));
        appendNumberValueForType(lists[listNumber], &value, kNumberCodeInt32);
    }
    for (std::uint32_t n = 0; n < kListNumbers; ++n) {
        if (lists[n].count() != 0) figures.set(pv::format("ValidityList[%d]", n), lists[n]);
    }

    NLW_WriteLog("165", figures);
    return true;
}

}  // namespace nandinfo
