// The suite's program: runs every registered benchmark into the ratio table
// and prints it; fails when a run failed.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "ratio_table.hpp"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RatioTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    const bool ok = table.print(stdout);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
