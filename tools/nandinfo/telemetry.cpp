// nandinfo telemetry FILE --chip-id ID --manufacturer-id HEX --num-bus N: a
// telemetry list from a file, decoded as the structured log dump decodes the
// controller's, with the characteristics given on the command line instead of
// the controller's. The result is one dictionary per bus, in bus order.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "nandinfo/logs/list_handlers.hpp"
#include "nandinfo/parsers/nand_counter_selection.hpp"
#include "platform/log_format.hpp"
#include "tools/nandinfo/commands.hpp"
#include "tools/nandinfo/input_file.hpp"

namespace tools {
namespace {

// The list handler takes the whole buffer in memory, so a file past 128 MiB
// (some 32,000 buses, far more than any controller has) is refused before it
// is read, as the decoders refuse theirs.
constexpr std::uint64_t kMaxTelemetryList = 128ull << 20;
// Only this many characters of a manufacturer id are ever read.
constexpr std::size_t kManufacturerDigitsRead = 12;

bool isHexDigit(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The dump reads a non-hex character as 0 and goes on, which would decode the
// list with a parser the user did not ask for. Here it is a failure; the
// conversion still runs, so that its own "unrecognized hex character" lines
// say which characters were wrong.
bool manufacturerIsHex(std::string_view text) {
    const std::string_view read = text.substr(0, std::min(text.size(), kManufacturerDigitsRead));
    for (const char c : read) {
        if (!isHexDigit(c)) {
            (void)nandinfo::nandManufacturerValue(text);
            platform::consoleErr("\nERROR: manufacturer-id \"%s\" is not hexadecimal\n", std::string(text).c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

CommandResult runTelemetry(const CommandArgs& args, Session&) {
    CommandResult out;
    const std::optional<std::int64_t> buses = args.integer("--num-bus");
    if (!buses || *buses < std::numeric_limits<std::int32_t>::min() ||
        *buses > std::numeric_limits<std::int32_t>::max()) {
        out.usage = badUsage("telemetry: --num-bus must be a 32-bit integer (got \"" + args.text("--num-bus") + "\")");
        return out;
    }
    const std::string path = args.text("FILE");
    const diag::Result<InputFile> file = readInputFile(path, kMaxTelemetryList);
    if (!file) {
        out.usage = badUsage("telemetry", file.status());
        return out;
    }

    const std::string manufacturer = args.text("--manufacturer-id");
    if (manufacturer.empty()) {
        out.usage = badUsage("telemetry: --manufacturer-id is empty (expected hexadecimal digits, e.g. 4582603a5700)");
        return out;
    }
    if (!manufacturerIsHex(manufacturer)) {
        out.success = false;
        return out;
    }
    const pv::Value characteristics = pv::Dictionary({{"chip-id", pv::String(args.text("--chip-id"))},
                                                      {"manufacturer-id", pv::String(manufacturer)},
                                                      {"num-bus", pv::I32(static_cast<std::int32_t>(*buses))}});
    pv::Value perBus = pv::Array();
    out.success =
        nandinfo::decodeTelemetryList(file->bytes, characteristics, [&](const pv::Value& bus) { perBus.append(bus); });
    if (out.success) out.result = perBus;
    return out;
}

}  // namespace tools
