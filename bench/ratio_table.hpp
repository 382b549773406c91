// Collects the runs of the suite instead of printing them, then prints one
// table: time per value, values per second, and for every decoder run the
// ratio to its baseline (the run of the same name with "decode" replaced by
// "baseline", same arguments).
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// The counter every run sets: values handled per iteration.
inline constexpr const char* kValuesCounter = "values";

class RatioTable final : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    // False when no run was collected or one of them failed.
    bool print(std::FILE* out) const;

private:
    struct Row {
        std::string name;
        double values = 0;          // per iteration
        double nsPerValue = 0;      // CPU time
        double valuesPerSecond = 0;
        std::string error;
    };
    std::vector<Row> rows_;
    std::map<std::string, std::size_t> byName_;
    std::string context_;
};

}  // namespace bench
