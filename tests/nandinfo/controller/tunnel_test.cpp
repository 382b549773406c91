// The two-phase tunnel command against the simulated controller: what each
// phase sends, what the caller gets back, and how each failure is reported.
#include <cstdlib>
#include <string>

#include "controller_fixture.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/exporter_search.hpp"
#include "nandinfo/controller/tunnel.hpp"

namespace {

using namespace nandinfo;
using controller_test::ControllerTest;
using controller_test::decodeRequest;
using controller_test::ScopedConnection;

class Tunnel : public ControllerTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, so that it is ready when the controller is added to
        // it.
        ControllerTest::SetUp();
        driver = addController("ZorvaANS3NVMeController");
    }

    platform::Handle connect() {
        const nand_exporter_t* row = nullptr;
        const platform::Handle connection = ANDConnect(&row);
        // A plain expectation is used because gtest's fatal assertions cannot appear in a function
        // that returns a value. The caller owns the returned connection, which is why the tests
        // wrap it in a ScopedConnection.
        EXPECT_EQ(row, &nand_exporters[0]);
        return connection;
    }

    std::shared_ptr<sim::NandControllerDriver> driver;
};

TEST_F(Tunnel, InvalidConnectionIsRefusedAndClearsLengthAndAddress) {
    // Length 55 and address 0x1234 are set beforehand so that the zeros checked below prove the
    // refused call cleared them.
    TunnelRequest request{13, 1, 0, 55, 0x1234};
    void* buffer = nullptr;
    std::uint64_t size = 8;
    EXPECT_EQ(executeTunnelCommand(0, &nand_exporters[0], &statsSelector, &request, &buffer, &size), 0);
    EXPECT_STREQ(GetAPIErrorMessage(), "executeTunnelCommand: Invalid connection");
    EXPECT_EQ(request.length, 0u);
    EXPECT_EQ(request.address, 0u);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(Tunnel, RowWithoutTunnelSelectorsFailsBeforeAnyDriverCall) {
    ScopedConnection connection(connect());
    // The selectors are zeroed in copies, one in each, which shows that either missing selector is
    // enough to fail and leaves the shared table alone.
    nand_exporter_t noSize = nand_exporters[0];
    noSize.tunnelSizeSelector = 0;
    nand_exporter_t noData = nand_exporters[0];
    noData.tunnelDataSelector = 0;
    for (const nand_exporter_t* row : {&noSize, &noData}) {
        TunnelRequest request{};
        void* buffer = nullptr;
        std::uint64_t size = 0;
        EXPECT_EQ(executeTunnelCommand(connection.get(), row, &statsSelector, &request, &buffer, &size), 0);
        EXPECT_EQ(buffer, nullptr);
    }
    // The error slot keeps the first message, so this text comes from the first row; the return
    // values in the loop and the empty call list cover both.
    EXPECT_STREQ(GetAPIErrorMessage(), "executeTunnelCommand: Invalid exporter");
    EXPECT_TRUE(driver->calls().empty());
}

TEST_F(Tunnel, SizePhaseFailureClearsTheCallersBufferAndSize) {
    driver->setTunnel(13, std::string(64, '\x01'));
    // The fault is limited to the size phase of command 13.
    driver->addFault({std::nullopt, 13, sim::TunnelPhase::Size, std::nullopt, platform::kErrorBadArgument});
    ScopedConnection connection(connect());
    // Buffer and size start with a non-null address and 99, so the null and 0 below must have been
    // written by the call.
    int sentinel = 0;
    void* buffer = &sentinel;
    std::uint64_t size = 99;
    TunnelRequest request{};
    EXPECT_EQ(executeTunnelCommand(connection.get(), &nand_exporters[0], &statsSelector, &request, &buffer, &size), 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_STREQ(GetAPIErrorMessage(),
                 "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data size");
    EXPECT_EQ(driver->calls().size(), 1u);
}

// The buffer allocated for the data phase is freed on failure; the sanitizer
// run reports it if it is not.
TEST_F(Tunnel, DataPhaseFailureHandsNothingBack) {
    driver->setTunnel(13, std::string(64, '\x01'));
    // The size phase still succeeds and reports 64 bytes, so the failure comes after the block has
    // been allocated. Two recorded calls confirm that.
    driver->addFault({std::nullopt, 13, sim::TunnelPhase::Data, std::nullopt, platform::kErrorGeneral});
    ScopedConnection connection(connect());
    void* buffer = nullptr;
    std::uint64_t size = 0;
    TunnelRequest request{};
    EXPECT_EQ(executeTunnelCommand(connection.get(), &nand_exporters[0], &statsSelector, &request, &buffer, &size), 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_STREQ(GetAPIErrorMessage(), "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data");
    EXPECT_EQ(driver->calls().size(), 2u);
}

TEST_F(Tunnel, EmptyAnswerSucceedsWithSizeZeroAndAnOwnedBlock) {
    driver->setTunnel(13, "");
    ScopedConnection connection(connect());
    TunnelBuffer buffer;
    std::uint64_t size = 77;
    TunnelRequest request{};
    EXPECT_EQ(executeTunnelCommand(connection.get(), &nand_exporters[0], &statsSelector, &request, buffer, size), 1);
    // An empty answer still yields a block, so a null test does not reveal it; callers have to
    // look at the size.
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
    const auto calls = driver->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The data phase is not skipped for an empty answer: it is sent with room for 0 bytes.
    EXPECT_EQ(calls[1].capacity, 0u);
}

TEST_F(Tunnel, MSPIndexTravelsInBothPhasesAndSelectsTheBuffer) {
    std::vector<std::string> msps;
    // Lengths run from 10 to 13 and the letters from a to d, so index 3 must give thirteen times
    // "d". A wrong index shows in both size and content.
    for (int i = 0; i < 4; ++i) msps.push_back(std::string(10 + i, static_cast<char>('a' + i)));
    driver->setTunnelList(221, msps);
    ScopedConnection connection(connect());

    TunnelRequest request{};
    request.index = 3;
    void* raw = nullptr;
    std::uint64_t size = 0;
    ASSERT_EQ(executeTunnelCommand(connection.get(), &nand_exporters[0], &mspStatsSelector, &request, &raw, &size), 1);
    // Ownership is taken straight after the success check, so the block is freed even if a later
    // assertion leaves the test.
    TunnelBuffer buffer(static_cast<std::uint8_t*>(raw));
    ASSERT_EQ(size, msps[3].size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.get()), size), msps[3]);

    const auto calls = driver->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The requests are decoded from the bytes recorded at each call, because the one request
    // object serves both phases and its flags change in between.
    const auto sizePhase = decodeRequest(calls[0].input);
    const auto dataPhase = decodeRequest(calls[1].input);
    EXPECT_EQ(calls[0].selector, 9u);
    EXPECT_EQ(calls[1].selector, 9u);
    // The size phase has room for a 4-byte answer; the data phase then asks for exactly the
    // reported 13 bytes.
    EXPECT_EQ(calls[0].capacity, 4u);
    EXPECT_EQ(calls[1].capacity, msps[3].size());
    for (const auto& seen : {sizePhase, dataPhase}) {
        EXPECT_EQ(seen.command, 221u);
        EXPECT_EQ(seen.index, 3u);
        EXPECT_EQ(seen.length, 0u);
        // The address sent is that of the caller's pointer variable, not of the allocated block.
        EXPECT_EQ(seen.address, reinterpret_cast<std::uintptr_t>(&raw));
    }
    EXPECT_EQ(sizePhase.flags, 1u);
    EXPECT_EQ(dataPhase.flags, 0u);
}

TEST_F(Tunnel, WithoutAPairBothPhasesSendNoInput) {
    driver->setTunnel(13, "abc");
    ScopedConnection connection(connect());
    TunnelRequest request{};
    TunnelBuffer buffer;
    std::uint64_t size = 0;
    // The simulated controller needs a request to know the command, so the
    // size phase is refused.
    EXPECT_EQ(executeTunnelCommand(connection.get(), &nand_exporters[0], nullptr, &request, buffer, size), 0);
    const auto calls = driver->calls();
    ASSERT_EQ(calls.size(), 1u);
    // The selector pair is what supplies the command and the input. Without it the driver receives
    // no bytes, and the request's command keeps its 0.
    EXPECT_TRUE(calls[0].input.empty());
    EXPECT_EQ(request.command, 0u);
}

}  // namespace
