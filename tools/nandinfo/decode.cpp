// nandinfo decode ftl|msp|legacy FILE: one counter buffer from a file, decoded
// as the library decodes the controller's, without a device.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/msp_parser.hpp"
#include "tools/nandinfo/commands.hpp"
#include "tools/nandinfo/input_file.hpp"
#include "tools/nandinfo/legacy_dictionary.hpp"
#include "tools/nandinfo/parser_contexts.hpp"

namespace tools {
namespace {

// A controller's buffers are kilobytes; decoding costs several times the
// buffer's size in memory, so a file past 128 MiB is refused before it is
// read. (The parsers' own limits, a 32-bit count, are far above it.)
constexpr std::uint64_t kMaxCounterBuffer = 128ull << 20;
constexpr std::uint64_t kMaxMSPBuffer = 128ull << 20;

// Said on standard error as well as in the output, so that a person running a
// script that only keeps the exit status still learns why.
void reportFailure(std::string_view kind, const std::string& path, std::string_view what) {
    std::string line = "nandinfo: decode " + std::string(kind) + ": " + path + ": " + std::string(what);
    if (const std::optional<std::string> library = nandinfo::firstAPIError()) line += ": " + *library;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

CommandResult decodeFTL(const InputFile& file, const std::string& path) {
    // Straight into the dictionary: a buffer that repeats its key set many
    // times then costs little more memory than its own bytes.
    std::uint32_t count = 0;
    CommandResult out;
    out.result =
        nandinfo::ASPFTLParseBufferToDict(file.bytes.data(), static_cast<std::uint32_t>(file.bytes.size()), count);
    out.success = count != 0;
    if (!out.success) reportFailure("ftl", path, "no counters decoded");
    return out;
}

CommandResult decodeMSP(const InputFile& file, const std::string& path) {
    ScopedGenericContext cxt;
    const std::uint32_t count =
        nandinfo::ASPMSPParseBufferToCxt(cxt.get(), file.bytes.data(), static_cast<std::int32_t>(file.bytes.size()));
    CommandResult out;
    out.result = nandinfo::CreateDictFromCxt(cxt.get(), {}, count);
    out.success = count != 0;
    if (!out.success) reportFailure("msp", path, "no counters decoded");
    return out;
}

CommandResult decodeLegacy(const InputFile& file, const std::string& path) {
    ScopedLegacyContext cxt;
    const int parsed =
        nandinfo::ASPParseBufferToCxt(cxt.get(), file.bytes.data(), static_cast<std::uint32_t>(file.bytes.size()));
    CommandResult out;
    // What decoded before a failure is shown too: it tells where the buffer went wrong.
    out.result = legacyContextDictionary(*cxt.get());
    out.success = parsed != 0;
    if (!out.success) {
        reportFailure("legacy", path,
                      "the records do not end exactly at the end of the buffer (an end marker, a truncated "
                      "record, or fewer than 8 bytes)");
    }
    return out;
}

}  // namespace

CommandResult runDecode(const CommandArgs& args, Session&) {
    const std::string kind = args.text("KIND");
    const std::string path = args.text("FILE");
    const diag::Result<InputFile> file = readInputFile(path, kind == "msp" ? kMaxMSPBuffer : kMaxCounterBuffer);
    if (!file) {
        CommandResult refused;
        refused.usage = badUsage("decode " + kind, file.status());
        return refused;
    }
    if (kind == "ftl") return decodeFTL(*file, path);
    if (kind == "msp") return decodeMSP(*file, path);
    return decodeLegacy(*file, path);
}

}  // namespace tools
