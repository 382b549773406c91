// A deferral holds a failure back from the process's first-error slot until
// its owner decides: dropped by default, recorded on request, and held by the
// enclosing deferral when there is one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "nandinfo/controller/api_error.hpp"

namespace {

using nandinfo::DeferredAPIErrorMessage;
using nandinfo::GetAPIErrorMessage;
using nandinfo::SetAPIErrorMessage;

TEST(DeferredAPIErrorMessage, HoldsTheFirstFailureUntilItIsRecordedOrDropped) {
    {
        DeferredAPIErrorMessage dropped;
        SetAPIErrorMessage("probe: %s", "no such index");
        SetAPIErrorMessage("probe: a later one");
        EXPECT_EQ(dropped.message(), "probe: no such index");
        EXPECT_STREQ(GetAPIErrorMessage(), "NA");
    }
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");

    {
        DeferredAPIErrorMessage outer;
        {
            DeferredAPIErrorMessage inner;
            SetAPIErrorMessage("inner failure");
            inner.record();
            EXPECT_FALSE(inner.message());
        }
        EXPECT_EQ(outer.message(), "inner failure");
        EXPECT_STREQ(GetAPIErrorMessage(), "NA");
        outer.record();
    }
    EXPECT_STREQ(GetAPIErrorMessage(), "inner failure");

    // Without a deferral the slot behaves as always: the first message stays.
    SetAPIErrorMessage("after the deferrals");
    EXPECT_STREQ(GetAPIErrorMessage(), "inner failure");
}

// An empty text is still the first failure: a later one does not take its place.
TEST(DeferredAPIErrorMessage, AnEmptyMessageIsHeldLikeAnyOther) {
    DeferredAPIErrorMessage held;
    SetAPIErrorMessage("%s", "");
    SetAPIErrorMessage("a later one");
    EXPECT_EQ(held.message(), std::optional<std::string>(""));
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

}  // namespace
