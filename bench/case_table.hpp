// The suite's cases: what each benchmark is measured against, what one item
// of it is, and where in the printed report it stands. The table printer and
// the benchmarks share this list, so that a case without a baseline, or a
// baseline that nobody names, shows up as a missing row rather than a silently
// wrong ratio.
#pragma once

#include <span>
#include <string_view>

namespace bench {

enum class Section {
    Cases,    // one row per case at the default record count, with its baseline
    Lookups,  // a table lookup at a large position against the same at a small one
};

struct BenchCase {
    std::string_view name;          // the benchmark's function name
    std::string_view baseline;      // the function name of its baseline, run with the same arguments
    std::string_view item;          // what the item counts are counted in
    std::string_view baselineWhat;  // one line on what the baseline does
    Section section;
    // Also run at every multiplier of kScaleFactors, for the scaling table.
    bool scales = false;
    // Highest acceptable ratio to the baseline (0: none set).
    double goal = 0;
};

std::span<const BenchCase> benchCases() noexcept;

// The case of that function name, or null.
const BenchCase* findBenchCase(std::string_view name) noexcept;

// Scaling runs take the record multiplier as their one argument; these are
// the multipliers, the first of which is the default record count.
inline constexpr long kScaleFactors[] = {1, 10, 100};
// Goal for the time per record at the largest multiplier over the smallest.
inline constexpr double kScalingGoal = 1.5;

// The counter every run sets: items handled per iteration.
inline constexpr const char* kItemsCounter = "items";
// Set by the runs timed with timeFastest (bench_support.hpp) and the process
// runs: the wall time of one call in the fastest batch of the run, in
// nanoseconds. Where a run has
// it, the report takes it for the run's time per iteration.
inline constexpr const char* kFastestCounter = "fastest_ns";
// A case timed alternately with its baseline, run for run in the same
// repetition, gives the ratio of the two fastest runs under this counter; the
// table takes it (its median over the repetitions) in place of a ratio of two
// times measured at different moments.
inline constexpr const char* kPairedRatioCounter = "paired_ratio";

}  // namespace bench
