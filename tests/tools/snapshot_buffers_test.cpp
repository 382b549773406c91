// The synthetic controller's snapshot buffer and header, and the default
// device that answers the snapshot commands with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nandinfo/controller/asp_connection.hpp"
#include "nandinfo/controller/tunnel.hpp"
#include "nandinfo/parsers/snapshot_formatter.hpp"
#include "nandinfo/parsers/snapshot_record.hpp"
#include "platform/platform.hpp"
#include "platform/sim/buffer.hpp"
#include "pv/json.hpp"
#include "support/generated_buffer.hpp"
#include "support/sim_fixture.hpp"
#include "tool_process.hpp"
#include "synthetic/synthetic_buffers.hpp"
#include "tunnel_fetch.hpp"

namespace {

// The place given with each description; the messages expected below are this path followed by the
// member's name.
constexpr const char* kAt = "/registry/0/driver/tunnel/22";

using tooltest::fetch;
using tooltest::Fetched;

TEST(DefaultDevice, ControllerAnswersTheSnapshotAndItsHeader) {
    sim::ProfileResult loaded = sim::loadDefaultProfile();
    ASSERT_TRUE(loaded.ok()) << loaded.status().message();
    sim::Device& device = **loaded;
    device.install();
    {
        nandinfo::ASPConnection connection{};
        ASSERT_EQ(nandinfo::openASPConnection(&connection), 1);
        const Fetched data = fetch(connection, nandinfo::ASPGetSnapshotSelectors());
        const Fetched header = fetch(connection, nandinfo::ASPGetSnapshotHeaderSelectors());
        // Closed ahead of the fatal checks below, which leave the test at once and would otherwise
        // skip the close.
        nandinfo::closeASPConnection(&connection);
        ASSERT_EQ(data.ok, 1);
        ASSERT_EQ(header.ok, 1);
        EXPECT_EQ(data.size, 16 * nandinfo::kSnapshotRecordSize);

        std::vector<char> out(1 << 16);
        // Goes in as the room in the output buffer and comes back as the length of the text with
        // one closing byte, which is dropped when the string is built.
        std::uint64_t length = out.size();
        std::uint32_t cursor = 0;
        EXPECT_EQ(nandinfo::ASPParseSnapshotBufferWithInplaceParserChecked(
                      data.buffer.get(), data.size, out.data(), &length, header.buffer.get(), header.size, &cursor),
                  1);
        const std::vector<std::string> lines = tooltest::lines(std::string(out.data(), length - 1));
        // Two heading lines and one line for each of the 16 records, so index 17 is the last
        // record.
        ASSERT_EQ(lines.size(), 2u + 16);
        EXPECT_EQ(lines[0], "- ASP Snapshot - ");
        EXPECT_EQ(lines[1], "Performance snapshots, one a minute");
        EXPECT_EQ(lines[2].rfind("T=1000 E=", 0), 0u) << lines[2];
        // From 1000 to 1900 in 15 steps makes 60 a step, which fits the heading's one snapshot a
        // minute.
        EXPECT_EQ(lines[17].rfind("T=1900 E=", 0), 0u) << lines[17];
        EXPECT_NE(lines[17].find(" WM="), std::string::npos) << lines[17];
    }
    expectNoLeftoverHandles(device);
    // Done last, while the device still exists: it goes away with the loaded profile when the test
    // returns and must not stay the current platform.
    platform::setCurrent(nullptr);
}

TEST(SyntheticBuffers, SnapshotMembers) {
    synthetic::installSyntheticBufferGenerators();
    const diag::Result<std::string> records =
        test_support::generateBuffer(R"({"generate": "snapshot", "records": 3, "seed": 2})", kAt);
    ASSERT_TRUE(records) << records.status().message();
    EXPECT_EQ(records->size(), 3 * nandinfo::kSnapshotRecordSize);
    const diag::Result<std::string> header =
        test_support::generateBuffer(R"({"generate": "snapshot-header", "records": 3, "version": 5})", kAt);
    ASSERT_TRUE(header) << header.status().message();
    // Guards the reads at bytes 4 and 12 below.
    ASSERT_GT(header->size(), 12u);
    // Only the lowest byte of the version is compared, enough for a small number like 5. The cast
    // keeps a signed char from giving a negative value.
    EXPECT_EQ(static_cast<unsigned char>((*header)[4]), 5u);
    EXPECT_EQ(static_cast<unsigned char>((*header)[12]), 3u);

    // 1441 is one past the limit, and 4294967296 is the first value too big for 32 bits. A seed is
    // accepted for the records above but is an unknown member for the header.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"generate": "snapshot", "records": 1441})", "/records: at most 1440 records"},
        {R"({"generate": "snapshot-header", "seed": 1})", R"(/seed: unknown member "seed")"},
        {R"({"generate": "snapshot-header", "version": 4294967296})", "/version: a version fits in 32 bits"},
    };
    for (const auto& [json, expected] : bad) {
        const diag::Result<std::string> made = test_support::generateBuffer(json, kAt);
        EXPECT_EQ(made.reason(), diag::Reason::BadInput) << json;
        // The whole message is compared, so a change to the wording or the path must be made here
        // too.
        EXPECT_EQ(made.status().message(), std::string(kAt) + expected) << json;
    }
}

}  // namespace
