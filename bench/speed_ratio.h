#pragma once
// For benchmarks that weigh two of their runs against each other: the
// reporter keeps each run's real time by its name (up to the first '/'),
// and printRatio tells the speed of one relative to the other at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_ratio {

inline std::map<std::string, double> &seconds()
{
    static std::map<std::string, double> byName;
    return byName;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            seconds()[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// "speed of OURS relative to THEIRS": their time over ours.
inline void printRatio(const char *ours, const char *theirs, double goal)
{
    const double mine = seconds()[ours], reference = seconds()[theirs];
    if (mine > 0 && reference > 0)
        std::printf("speed of %s relative to %s: %.2f (goal >= %.2f)\n", ours, theirs, reference / mine, goal);
}

} // namespace bench_ratio
