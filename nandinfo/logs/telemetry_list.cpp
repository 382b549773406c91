// The telemetry list: N counter blocks of 4096 bytes, one per flash bus, then
// N bus records of 32 bytes, N being the characteristics' "num-bus".
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "nandinfo/controller/dictionary_helpers.hpp"
#include "nandinfo/controller/tunnel.hpp"
#include "nandinfo/logs/list_handlers.hpp"
#include "nandinfo/logs/structured_record.hpp"
#include "platform/wire.hpp"
#include "nandinfo/parsers/nand_counter_emission.hpp"
#include "nandinfo/parsers/nand_counter_record.hpp"
#include "nandinfo/parsers/nand_counter_selection.hpp"
#include "platform/log_format.hpp"
#include "platform/western_roman.hpp"

namespace nandinfo {
namespace {

constexpr std::uint64_t kBusRecordBytes = 32;
// That is 4096 + 32 = 4128 bytes, so a list for 8 buses needs at least 33024.
constexpr std::uint64_t kBytesPerBus = kNandCounterBlockBytes + kBusRecordBytes;
// The chip id is read into a buffer of this size, terminator included.
constexpr int kChipIdBufferSize = 64;

// The position of a key fixes where its value is read: key w takes the four bytes at 4 * w, so
// reordering the keys would mislabel the values. Seven keys cover 28 of the record's 32 bytes; the
// last four are not read.
constexpr std::array<std::string_view, 7> kBusRecordKeys{"RD",  "PE",         "Max_PE_rate", "t0",
                                                         "Ret", "block_type", "num_pages"};

// The text of a string in the system's 8-bit encoding, or nothing when a
// character has no place in it.
std::optional<std::string> systemEncoded(const pv::Value& string) {
    const std::string& utf8 = string.str();
    // Each encoded byte stands for at least one UTF-8 byte.
    std::string out(utf8.size(), '\0');
    const std::size_t written = platform::westernRomanFromUtf8(
        utf8, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
    out.resize(written);
    // The round trip detects a character that was dropped or replaced on the way, without needing
    // to know how the converter treats it.
    if (platform::westernRomanToUtf8(out) != utf8) return std::nullopt;
    return out;
}

// "chip-id" or "manufacturer-id": present and a string, or a line and nothing.
bool characteristicString(const pv::Value& characteristics, const char* key, pv::Value& out) {
    out = characteristics.get(key);
    if (!out) {
        platform::consoleErr("ERROR: Could not determine the %s\n", key);
        return false;
    }
    if (!out.isString()) {
        platform::consoleErr("ERROR: %s is not stored as a PVStringTypeID\n", key);
        return false;
    }
    return true;
}

std::optional<std::string> chipIdText(const pv::Value& characteristics) {
    pv::Value chipId;
    if (!characteristicString(characteristics, "chip-id", chipId)) return std::nullopt;
    std::optional<std::string> text = systemEncoded(chipId);
    // The longest accepted id has 63 bytes, since the terminator takes the 64th.
    if (!text || text->size() >= static_cast<std::size_t>(kChipIdBufferSize)) {
        platform::consoleErr(
            "ERROR: Unable to obtain %s as conversion from the UniChar contents of PVString failed, or the buffer "
            "of %d bytes is too small\n",
            "chip-id", kChipIdBufferSize);
        return std::nullopt;
    }
    return text;
}

// Gives the number that helps select the parser. Unlike the chip id, this text has no length
// limit, and nothing is returned only when the property is absent, is not a string or cannot be
// encoded.
std::optional<std::uint64_t> manufacturerValue(const pv::Value& characteristics) {
    pv::Value manufacturerId;
    if (!characteristicString(characteristics, "manufacturer-id", manufacturerId)) return std::nullopt;
    const std::optional<std::string> text = systemEncoded(manufacturerId);
    if (!text) {
        platform::consoleErr("ERROR: %s is NULL\n", "manufacturer-id");
        return std::nullopt;
    }
    return nandManufacturerValue(*text);
}

using RecordBuffer = std::unique_ptr<NandCounterRecord, FreeDeleter>;

}  // namespace

// Every check that can fail comes before the loop, so a false result means `eachBus` was not
// called. Once the loop starts, each bus is handed on and the result is true.
bool decodeTelemetryList(std::span<const std::uint8_t> buffer, const pv::Value& characteristics,
                         const std::function<void(const pv::Value& bus)>& eachBus) {
    // One record is reused for all buses, and its owner releases it on each early return.
    RecordBuffer record(static_cast<NandCounterRecord*>(std::calloc(1, sizeof(NandCounterRecord))));
    if (!record) {
        platform::consoleErr("ERROR: Could not malloc %lu bytes\n",
                             static_cast<unsigned long>(sizeof(NandCounterRecord)));
        return false;
    }
    if (!characteristics.isDictionary()) {
        platform::consoleErr("ERROR: Could not parse the Device Characteristics dictionary\n");
        return false;
    }
    const std::optional<std::string> chipId = chipIdText(characteristics);
    if (!chipId) return false;
    const std::optional<std::uint64_t> manufacturer = manufacturerValue(characteristics);
    if (!manufacturer) return false;

    // A negative bus count is no count at all, not four billion buses.
    const pv::Value numBus = characteristics.get("num-bus");
    // Zero passes this test: the loop then does nothing and the list counts as decoded.
    if (!numBus.isNumber() || numBus.asI32() < 0) {
        platform::consoleErr("ERROR: could not determine the number of channels\n");
        return false;
    }
    // The count is widened to 64 bits before it is multiplied. The largest one, 2147483647, gives
    // about 8.9e12 bytes, so the bounds check below cannot wrap.
    const std::uint64_t buses = static_cast<std::uint32_t>(numBus.asI32());
    if (kBytesPerBus * buses > buffer.size()) {
        platform::consoleErr("ERROR: Attempting to parse beyond the bounds of the buffer\n");
        return false;
    }

    // Chip and manufacturer hold for the whole list, so one selection serves all its buses.
    const NandCounterParserSelection selection = selectNandCounterParser(*chipId, *manufacturer);
    const std::uint64_t busRecordsAt = kNandCounterBlockBytes * buses;
    // With 2 buses the counter blocks start at 0 and 4096, and the bus records at 8192 and 8224.
    for (std::uint64_t b = 0; b < buses; ++b) {
        *record = NandCounterRecord{};
        // Without a parser the record keeps its freshly reset state and is still emitted. The
        // reset on each pass also keeps the previous bus's counters from showing up in this one.
        if (selection.parse != nullptr)
            selection.parse(buffer.subspan(kNandCounterBlockBytes * b, kNandCounterBlockBytes), record.get());

        // A new dictionary on each pass keeps the buses apart even if the callback holds on to
        // one.
        const pv::Value bus = pv::Dictionary();
        const std::uint64_t at = busRecordsAt + kBusRecordBytes * b;
        for (std::size_t w = 0; w < kBusRecordKeys.size(); ++w) {
            // The cast makes the word signed: bytes FF FF FF FF are stored as -1.
            const std::int32_t value = static_cast<std::int32_t>(platform::wire::loadLE32(buffer, at + 4 * w));
            setNumberValueForType(bus, kBusRecordKeys[w], &value, kNumberCodeInt32);
        }
        emitNandCounterRecord(*record, selection.family, bus);
        eachBus(bus);
    }
    return true;
}

// The result speaks for the decoding only, because logging a record returns nothing that could be
// checked here.
bool handleTelemetryList(std::span<const std::uint8_t> buffer, const pv::Value& characteristics, std::string_view) {
    return decodeTelemetryList(buffer, characteristics, [](const pv::Value& bus) { logStorageStructuredRecord(bus); });
}

}  // namespace nandinfo
