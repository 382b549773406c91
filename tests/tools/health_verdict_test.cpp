/*
 * Checks how a health summary becomes a verdict, a line of text and an exit status, without
 * starting a tool. The helper summary() builds the dictionary a device query would give,
 * healthFigures picks out the usable numbers, and judgeHealth weighs them. healthVerdictLine takes
 * the summary directly and prints the verdict with the figures behind it. The cases cover the
 * values at and next to each limit, and summaries whose figures are absent or of an unexpected
 * type.
 */
#include "tools/common/health_verdict.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "nandinfo/health/health_summary.hpp"

namespace {

using tools::HealthVerdict;

// The spare comes last and defaults to nothing, so a shorter initialiser means a summary without
// that key, which is not the same as a spare of 0.
struct FiguresCase {
    std::int64_t percentUsed, grownBad, e2e, hostRead;
    HealthVerdict expected;
    std::optional<std::int64_t> spare = std::nullopt;  // the lab audience's figure
};

// Reads only the figures, never the expected verdict. The refurbishable flag is always present to
// show that an entry which is no health figure does not affect the verdict or the line.
pv::Value summary(const FiguresCase& c) {
    pv::Value out = pv::Dictionary({
        {nandinfo::kNANDHealthInfoMaxPercentUsed, pv::I64(c.percentUsed)},
        {nandinfo::kNANDHealthInfoMaxE2EErrors, pv::I64(c.e2e)},
        {nandinfo::kNANDHealthInfoHostReadErrors, pv::I64(c.hostRead)},
        // The FTL's own number, unsigned, as the library copies it.
        {nandinfo::kNANDHealthInfoNumGrownBadBlocks, pv::U64(static_cast<std::uint64_t>(c.grownBad))},
        {nandinfo::kNANDHealthInfoIsNANDRefurbishable, pv::I32(1)},
    });
    if (c.spare) out.set(nandinfo::kNANDHealthInfoSpareAvailablePercent, pv::I64(*c.spare));
    return out;
}

TEST(HealthVerdict, FiguresDecideAtTheirThresholds) {
    // Worn starts at 80 percent used, 51 grown bad blocks or 10 host read errors. Failing starts
    // at one end-to-end error or a spare below 10. Percent used alone never gets past worn here,
    // not even at 250.
    const FiguresCase cases[] = {
        {3, 0, 0, 0, HealthVerdict::good},
        {79, 50, 0, 9, HealthVerdict::good},  // every figure just below its limit
        {80, 0, 0, 0, HealthVerdict::worn},
        {0, 51, 0, 0, HealthVerdict::worn},
        {0, 0, 0, 10, HealthVerdict::worn},
        {99, 0, 0, 0, HealthVerdict::worn},
        // Past its rated endurance with the spare intact: worn, not failing.
        {100, 0, 0, 0, HealthVerdict::worn},
        {250, 0, 0, 0, HealthVerdict::worn, 100},
        {0, 0, 1, 0, HealthVerdict::failing},
        {3, 0, 0, 0, HealthVerdict::good, 10},    // spare at its limit
        {3, 0, 0, 0, HealthVerdict::failing, 9},  // spare below it
        {100, 0, 0, 0, HealthVerdict::failing, 0},
        {85, 60, 1, 20, HealthVerdict::failing},  // the worst figure wins
    };
    for (const FiguresCase& c : cases) {
        // A spare of -1 in the trace means the case has none.
        SCOPED_TRACE(testing::Message() << c.percentUsed << " " << c.grownBad << " " << c.e2e << " " << c.hostRead
                                        << " spare " << c.spare.value_or(-1));
        EXPECT_EQ(tools::judgeHealth(tools::healthFigures(summary(c))), c.expected);
    }
}

// 1 and 2 are left out because the tools end with them for a failed run and for bad usage, so a
// script can tell a verdict from both.
TEST(HealthVerdict, ExitCodesStayClearOfFailureAndUsage) {
    EXPECT_EQ(tools::verdictExitCode(HealthVerdict::good), 0);
    EXPECT_EQ(tools::verdictExitCode(HealthVerdict::worn), 3);
    EXPECT_EQ(tools::verdictExitCode(HealthVerdict::failing), 4);
    EXPECT_EQ(tools::verdictExitCode(HealthVerdict::unknown), 5);
}

TEST(HealthVerdict, LineNamesTheVerdictAndItsFigures) {
    // The verdict in the initialiser only fills the field; the line takes its verdict from the
    // figures.
    EXPECT_EQ(tools::healthVerdictLine(summary({3, 0, 0, 0, HealthVerdict::good})),
              "Flash health: good (percent used 3, grown bad blocks 0, end-to-end errors 0, host read errors 0)");
    EXPECT_EQ(tools::healthVerdictLine(summary({12, 7, 2, 1, HealthVerdict::failing})),
              "Flash health: failing (percent used 12, grown bad blocks 7, end-to-end errors 2, host read errors 1)");
    // The spare is printed last, and only when the summary has it. Here 5 is below 10 and alone
    // makes the verdict failing.
    EXPECT_EQ(tools::healthVerdictLine(summary({12, 7, 0, 1, HealthVerdict::failing, 5})),
              "Flash health: failing (percent used 12, grown bad blocks 7, end-to-end errors 0, host read errors 1, "
              "spare available percent 5)");
}

TEST(HealthVerdict, MissingOrOddFiguresDoNotMisjudge) {
    // No summary, an empty one, or one without any figure: nothing to judge.
    for (const pv::Value& v :
         {pv::Value(), pv::Dictionary(), pv::Array(), pv::Dictionary({{"ESR_APIErrorMessage", pv::String("x")}})}) {
        // Unknown is a verdict of its own, so a summary without figures never passes for good
        // health.
        EXPECT_EQ(tools::judgeHealth(tools::healthFigures(v)), HealthVerdict::unknown);
        EXPECT_EQ(tools::healthVerdictLine(v), "Flash health: unknown (no health figures)");
    }
    // A figure that is not a number is left out; the rest still decide.
    const pv::Value partial = pv::Dictionary({
        {nandinfo::kNANDHealthInfoMaxPercentUsed, pv::I64(90)},
        {nandinfo::kNANDHealthInfoNumGrownBadBlocks, pv::String("lots")},
    });
    // 90 is past the limit of 80, which gives worn. The text value is dropped from the line
    // altogether and not shown as 0.
    EXPECT_EQ(tools::healthVerdictLine(partial), "Flash health: worn (percent used 90)");
    // Negative counts read as 0; the largest unsigned count stays exact.
    const pv::Value odd = pv::Dictionary({
        {nandinfo::kNANDHealthInfoMaxE2EErrors, pv::I32(-5)},
        {nandinfo::kNANDHealthInfoNumGrownBadBlocks, pv::U64(18446744073709551615ull)},
        {nandinfo::kNANDHealthInfoMaxPercentUsed, pv::F64(99.9)},
    });
    // The count is 2^64 - 1, which would turn into -1 in a signed 64-bit integer and then read as
    // 0. The -5 becomes 0, so it does not count as an error, and 99.9 is cut to 99, not rounded to
    // 100.
    EXPECT_EQ(tools::healthVerdictLine(odd),
              "Flash health: worn (percent used 99, grown bad blocks 18446744073709551615, end-to-end errors 0)");
}

}  // namespace
