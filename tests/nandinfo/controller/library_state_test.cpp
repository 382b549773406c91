// The library's state belongs to the platform it runs against: a new platform
// starts with none of it, a reset empties it, and what a caller was handed
// stays good.
#include <gtest/gtest.h>

#include <string>

#include "controller_fixture.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/exporter_search.hpp"
#include "nandinfo/controller/library_state.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "../health/ftl_buffer.hpp"

namespace {

using namespace nandinfo;
using controller_test::ControllerTest;

using LibraryStateTest = ControllerTest;

TEST_F(LibraryStateTest, EachPlatformStartsEmptyAndAResetEmptiesIt) {
    auto driver = addController("ZorvaANS3NVMeController");
    driver->setTunnel(13, health_test::ftlBuffer({{"hostWrites", 5}}));
    SetAPIErrorMessage("first of this device");
    const char* handedOut = GetAPIErrorMessage();
    ASSERT_TRUE(gatherASPFTLData().isDictionary());
    libraryState()->structuredLog.forceCollectionSet = true;

    // Another device: none of it.
    {
        sim::Device other;
        other.install();
        EXPECT_STREQ(GetAPIErrorMessage(), "NA");
        EXPECT_EQ(firstAPIError(), std::nullopt);
        EXPECT_FALSE(libraryState()->structuredLog.forceCollectionSet);
        EXPECT_TRUE(gatherASPFTLData().isNone());  // its registry has no controller
        device.install();
    }
    // Back on the first device, its state is where it was.
    EXPECT_STREQ(GetAPIErrorMessage(), "first of this device");
    EXPECT_TRUE(libraryState()->structuredLog.forceCollectionSet);
    EXPECT_EQ(driver->opens(), 1u);
    ASSERT_TRUE(gatherASPFTLData().isDictionary());
    EXPECT_EQ(driver->opens(), 1u);  // from the cache

    resetLibraryState();
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
    EXPECT_FALSE(libraryState()->structuredLog.forceCollectionSet);
    ASSERT_TRUE(gatherASPFTLData().isDictionary());
    EXPECT_EQ(driver->opens(), 2u);  // asked again
    // A message handed out before the reset is still readable.
    EXPECT_STREQ(handedOut, "first of this device");
}

TEST_F(LibraryStateTest, TheOpenedRowIsACopyAndTheTableIsNeverWritten) {
    addController("ZorvaANS3NVMeController");
    const nand_exporter_t* row = nullptr;
    ASSERT_TRUE(findNandExporterNew(&row));
    EXPECT_EQ(row, &libraryState()->openedExporter);
    EXPECT_NE(row->connection, 0u);
    EXPECT_EQ(nand_exporters[0].connection, 0u);
    EXPECT_EQ(nand_exporters[0].service, 0u);
    ReleaseIOInterfaces(*row);
}

}  // namespace
