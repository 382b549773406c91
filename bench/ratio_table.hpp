// Collects the runs of the suite instead of printing them, then prints the
// report: each case beside its baseline (case_table.hpp), the time per record
// of the scaling runs at every multiplier, and the table lookups at a large
// position against a small one.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/result.hpp"

namespace bench {

class RatioTable final : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    // False when no run was collected or one of them failed.
    bool print(std::FILE* out) const;

    struct Row {
        double items = 0;           // per iteration
        double nsPerIteration = 0;  // CPU or wall time, or the fastest batch's time per call
        double pairedRatio = 0;     // over its baseline, the two timed alternately (0: not so timed)
        diag::Status status;        // failed: the run reported an error, and has no times
        bool present() const noexcept { return status.ok() && nsPerIteration > 0; }
        double nsPerItem() const noexcept { return items > 0 ? nsPerIteration / items : 0; }
    };

private:
    // By function name and arguments ("ftl_decode", "1").
    const Row* find(const std::string& name, const std::string& args) const;
    void printCases(std::FILE* out) const;
    void printScaling(std::FILE* out) const;
    void printLookups(std::FILE* out) const;

    std::map<std::pair<std::string, std::string>, Row> rows_;
    // The runs that failed, each named by its benchmark, in the order reported.
    std::vector<diag::Status> failures_;
    std::string context_;
};

}  // namespace bench
