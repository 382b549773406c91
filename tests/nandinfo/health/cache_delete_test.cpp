// Purgeable and non-purgeable space from the purgeable-space service.
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/health/cache_delete.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "support/sim_fixture.hpp"

namespace {

using namespace nandinfo;

// Compared as a whole string, so the recorded text must match to the letter.
constexpr const char* kNoOutput =
    "getCacheDeleteInfo: unable to get output from CacheDeleteCopyItemizedPurgeableSpaceWithInfo";

class CacheDelete : public SimTest {
protected:
    // Sets what the simulated service answers; a later call replaces the earlier answer. With
    // available false the result is still stored, which lets a test show that it is ignored.
    void offer(pv::Value result, bool available = true) {
        device.setMember("purgeable", pv::Dictionary({{"available", pv::Bool(available)}, {"result", result}}));
    }
};

// The type is kept along with the number: a signed 32-bit 4096 comes back as one. The volume entry
// is dropped, and a figure the service leaves out is missing from the result, not zero.
TEST_F(CacheDelete, CopiesBothFiguresUnchanged) {
    offer(pv::Dictionary({{"CACHE_DELETE_TOTAL_AVAILABLE", pv::U64(1ull << 33)},
                          {"CACHE_DELETE_NONPURGEABLE_AMOUNT", pv::I32(4096)},
                          {"CACHE_DELETE_VOLUME", pv::String("/private/var")}}));
    const pv::Value info = getCacheDeleteInfo();
    EXPECT_EQ(info, pv::Dictionary({{kESR_CacheDelete_totalPurgeable, pv::U64(1ull << 33)},
                                    {kESR_CacheDelete_totalNonPurgeable, pv::I32(4096)}}));
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");

    offer(pv::Dictionary({{"CACHE_DELETE_NONPURGEABLE_AMOUNT", pv::I64(7)}}));
    EXPECT_EQ(getCacheDeleteInfo(), pv::Dictionary({{kESR_CacheDelete_totalNonPurgeable, pv::I64(7)}}));
}

// The error key wins over the figure of 10 beside it, and no message is recorded.
TEST_F(CacheDelete, AnErrorReportCarriesNoFigures) {
    offer(pv::Dictionary({{kNANDInfoCacheDeleteErrorKey, pv::I32(1)}, {"CACHE_DELETE_TOTAL_AVAILABLE", pv::U64(10)}}));
    const pv::Value info = getCacheDeleteInfo();
    ASSERT_TRUE(info.isDictionary());
    EXPECT_EQ(info.count(), 0u);
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

// The caller gets an empty dictionary, as when the service is absent, so only the recorded message
// tells the two apart.
TEST_F(CacheDelete, AServiceThatAnswersNothingIsRecorded) {
    offer(pv::Null());
    const pv::Value info = getCacheDeleteInfo();
    ASSERT_TRUE(info.isDictionary());
    EXPECT_EQ(info.count(), 0u);
    EXPECT_STREQ(GetAPIErrorMessage(), kNoOutput);
}

TEST_F(CacheDelete, WithoutTheOperationThereIsNothingToReport) {
    EXPECT_EQ(getCacheDeleteInfo(), pv::Dictionary());  // no member: no service
    offer(pv::Dictionary({{"CACHE_DELETE_TOTAL_AVAILABLE", pv::U64(10)}}), false);
    EXPECT_EQ(getCacheDeleteInfo(), pv::Dictionary());
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");  // not a failure
}

}  // namespace
