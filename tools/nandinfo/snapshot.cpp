// nandinfo snapshot FILE [--header FILE]: the controller's performance
// snapshots as text, without a device. Without a header the records are the
// fixed layout; with one, the header's field table lays them out and the
// in-place formatter is called with fresh output buffers until its pass is
// complete, as a client of the library would.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "nandinfo/parsers/snapshot_formatter.hpp"
#include "nandinfo/parsers/snapshot_legend.hpp"
#include "nandinfo/parsers/snapshot_record.hpp"
#include "tools/nandinfo/commands.hpp"
#include "tools/nandinfo/input_file.hpp"

namespace tools {
namespace {

// The files a snapshot comes in are small; these limits only keep a hostile
// file or header from making the tool allocate without end.
constexpr std::uint64_t kMaxInputBytes = 256ull << 20;
constexpr std::uint64_t kMaxTextBytes = 256ull << 20;
constexpr std::uint64_t kFirstOutputBytes = 1ull << 20;
// Longer than any fixed-layout line: about 50 values of at most 10 digits
// each with their labels.
constexpr std::uint64_t kFixedLineBytes = 1024;

void reportFailure(const std::string& path, std::string_view what) {
    const std::string line = "nandinfo: snapshot: " + path + ": " + std::string(what) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

CommandResult failed(const std::string& path, std::string_view what) {
    reportFailure(path, what);
    CommandResult out;
    out.success = false;
    return out;
}

CommandResult formatFixed(const InputFile& data, const std::string& path) {
    const std::uint64_t records = data.bytes.size() / nandinfo::kSnapshotRecordSize;
    const std::uint64_t capacity = nandinfo::kSnapshotLegend.size() + records * kFixedLineBytes + 2;
    if (capacity > kMaxTextBytes) return failed(path, "the text would be longer than the tool shows");
    std::vector<char> output(static_cast<std::size_t>(capacity));
    std::uint64_t length = capacity;
    if (nandinfo::ASPParseSnapshotBuffer(data.bytes.data(), data.bytes.size(), output.data(), &length) == 0) {
        return failed(path, "the text did not fit its output");
    }
    CommandResult out;
    out.result = pv::String(std::string_view(output.data(), static_cast<std::size_t>(length)));
    return out;
}

CommandResult formatDescribed(const InputFile& data, const std::string& path, const InputFile& header,
                              const std::string& headerPath) {
    std::string text;
    std::vector<char> output(static_cast<std::size_t>(kFirstOutputBytes));
    std::uint32_t cursor = 0;
    for (;;) {
        const std::uint32_t before = cursor;
        std::uint64_t length = output.size();
        output[0] = '\0';
        const int complete = nandinfo::ASPParseSnapshotBufferWithInplaceParserChecked(
            data.bytes.data(), data.bytes.size(), output.data(), &length, header.bytes.data(), header.bytes.size(),
            &cursor);
        if (complete == 0 && length == output.size() && output[0] == '\0') {
            return failed(headerPath, "the header is too short to describe any records");
        }
        const std::uint64_t written = length - 1;
        if (written > kMaxTextBytes - text.size()) return failed(path, "the text would be longer than the tool shows");
        text.append(output.data(), static_cast<std::size_t>(written));
        if (complete != 0) break;
        // Nothing came of the call: the next record (or the opening text
        // with it) is longer than the whole output.
        if (written == 0 && cursor == before) {
            if (output.size() * 2 > kMaxTextBytes) return failed(path, "a record's text is longer than the tool shows");
            output.resize(output.size() * 2);
        }
    }
    CommandResult out;
    out.result = pv::String(std::move(text));
    return out;
}

}  // namespace

CommandResult runSnapshot(const CommandArgs& args, Session&) {
    const std::string path = args.text("FILE");
    const diag::Result<InputFile> data = readInputFile(path, kMaxInputBytes);
    if (!data) {
        CommandResult refused;
        refused.usage = badUsage("snapshot", data.status());
        return refused;
    }
    if (!args.given("--header")) return formatFixed(*data, path);

    const std::string headerPath = args.text("--header");
    const diag::Result<InputFile> header = readInputFile(headerPath, kMaxInputBytes);
    if (!header) {
        CommandResult refused;
        refused.usage = badUsage("snapshot", header.status());
        return refused;
    }
    return formatDescribed(*data, path, *header, headerPath);
}

}  // namespace tools
