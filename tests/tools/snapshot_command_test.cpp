// nandinfo snapshot: fixed-layout records, records laid out by a header over
// as many formatter calls as the text needs, and files that cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synthetic/snapshot_encoder.hpp"
#include "nandinfo/parsers/snapshot_formatter.hpp"
#include "nandinfo/parsers/snapshot_legend.hpp"
#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;
using Bytes = std::vector<std::uint8_t>;

std::string bytesOf(const Bytes& v) { return std::string(v.begin(), v.end()); }

// output keeps its default value when the tool's standard output does not parse as JSON, so a test
// reads run first and looks into output after that.
struct Snapshot {
    ToolRun run;
    pv::Value output;
};

// The entries of files go after the command word unchanged, so a test can put "--header" and its
// path among them. The state path lies inside dir, which keeps the tool's state apart from that of
// other tests.
Snapshot snapshot(const TempDir& dir, std::vector<std::string> files) {
    std::vector<std::string> args{"--state", dir.file("state"), "--format", "json", "snapshot"};
    args.insert(args.end(), files.begin(), files.end());
    Snapshot s;
    s.run = runTool(DIAG_TOOL_NANDINFO, args);
    const diag::Result<pv::Value> json = pv::fromJson(s.run.out);
    if (json.ok()) s.output = json.value();
    return s;
}

Bytes plausibleRecords(std::uint32_t count) {
    Bytes out;
    for (std::uint32_t i = 0; i < count; ++i)
        nandinfo::appendSnapshotRecord(out, nandinfo::plausibleSnapshotRecord(i, 4));
    return out;
}

// The library's fixed-layout text of the records, legend and closing line included.
std::string fixedText(const Bytes& records) {
    // The room is the legend, four characters for each byte of the records and two more. length is
    // both input and output: it carries the capacity into the call and the size of the text out of
    // it, and the returned string is cut to that size.
    std::vector<char> out(nandinfo::kSnapshotLegend.size() + records.size() * 4 + 2);
    std::uint64_t length = out.size();
    EXPECT_EQ(nandinfo::ASPParseSnapshotBuffer(records.data(), records.size(), out.data(), &length), 1);
    return std::string(out.data(), length);
}

TEST(SnapshotCommand, FixedLayoutRecords) {
    const TempDir dir;
    Bytes records = plausibleRecords(3);
    // The expected text is made from the same padded bytes, so comparing the two texts would not
    // show that the tail was skipped. The line count at the end does.
    records.resize(records.size() + 100, 0xAA);  // less than a record: ignored
    dir.write("snapshot.bin", bytesOf(records));
    const Snapshot s = snapshot(dir, {dir.file("snapshot.bin")});
    ASSERT_EQ(s.run.exitCode, 0) << s.run.err;
    const pv::Value result = s.output.get("result");
    ASSERT_TRUE(result.isString()) << s.run.out;
    EXPECT_EQ(result.str(), fixedText(records));
    // 28 lines of legend, one for each of the 3 records and one closing line make 32. A line for
    // the 100 spare bytes would make 33.
    EXPECT_EQ(tooltest::lines(result.str()).size(), 28u + 3 + 1);
}

TEST(SnapshotCommand, HeaderLaysOutRecordsOverAsManyCallsAsTheTextNeeds) {
    // Far more text than one output buffer of the tool holds.
    constexpr std::uint32_t kRecords = 6000;
    const Bytes records = plausibleRecords(kRecords);
    nandinfo::SnapshotHeaderInput headerInput;
    headerInput.recordSize = nandinfo::kSnapshotRecordSize;
    headerInput.recordCount = kRecords;
    headerInput.title = "Snapshot ring of controller 0";
    headerInput.fields = nandinfo::snapshotRecordLayoutFields();

    const TempDir dir;
    dir.write("snapshot.bin", bytesOf(records));
    dir.write("header.bin", bytesOf(nandinfo::encodeSnapshotHeader(headerInput)));
    const Snapshot s = snapshot(dir, {dir.file("snapshot.bin"), "--header", dir.file("header.bin")});
    ASSERT_EQ(s.run.exitCode, 0) << s.run.err;
    const std::string text = s.output.get("result").str();
    // This guards the premise of the test: the text has to be over 1 MiB (1048576 bytes), which
    // 6000 records reach at about 175 characters each.
    ASSERT_GT(text.size(), 1u << 20);

    // The header layout starts with its own two title lines and ends without the fixed layout's
    // last character. The legend and that character are cut off here, which leaves the bare record
    // lines that both layouts share.
    std::string lines = fixedText(records).substr(nandinfo::kSnapshotLegend.size());
    lines.pop_back();
    // The texts are compared inside EXPECT_TRUE because EXPECT_EQ would print both of them, more
    // than a megabyte each, on a mismatch.
    EXPECT_TRUE(text == "- ASP Snapshot - \nSnapshot ring of controller 0\n" + lines)
        << "every record once, in order, the last one included";
}

TEST(SnapshotCommand, FilesThatCannotBeUsed) {
    const TempDir dir;
    dir.write("snapshot.bin", bytesOf(plausibleRecords(1)));
    dir.write("short-header.bin", std::string(20, '\0'));

    // In each row the last entry is the path that cannot be read, so files.back() serves both as
    // the trace and as the name the error has to mention. The third row gives a directory, which
    // exists but is not a file to read.
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{dir.file("missing.bin")},
          std::vector<std::string>{dir.file("snapshot.bin"), "--header", dir.file("missing-header.bin")},
          std::vector<std::string>{dir.path()}}) {
        SCOPED_TRACE(files.back());
        const Snapshot s = snapshot(dir, files);
        EXPECT_EQ(s.run.exitCode, 2);
        EXPECT_NE(s.run.err.find(files.back()), std::string::npos) << s.run.err;
        EXPECT_EQ(s.run.out, "");
    }

    // Both files can be read here and the fault lies in the header's content, so the exit status
    // is 1 and not the 2 of the unreadable paths above.
    const Snapshot s = snapshot(dir, {dir.file("snapshot.bin"), "--header", dir.file("short-header.bin")});
    EXPECT_EQ(s.run.exitCode, 1);
    EXPECT_NE(s.run.err.find("short-header.bin: the header is too short"), std::string::npos) << s.run.err;
    EXPECT_FALSE(s.output.contains("result"));
}

}  // namespace
