#pragma once
// The large patch world of the Tavrin benchmarks and their timing: 1,000 patches of 1,000
// entries each in the inactive store, about 1% of each patch's entry names
// drawn from a pool that all patches share.

#include "patchmgr/core/gob_writer.h"
#include "patchmgr/core/patch_library.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <random>
#include <time.h>
#include <vector>

namespace bench_patch {

constexpr int PatchCount = 1000;
constexpr int EntryCount = 1000;
constexpr int SharedPerPatch = 10; // 1% of each patch's entries
constexpr int SharedPool = 500;

// Writes the world below `gameDir` (ending in "/"); answers the archives' paths.
inline QStringList writePatchWorld(const QString &gameDir)
{
    using namespace jk::patch;
    QDir().mkpath(gameDir + ActiveDir);
    std::mt19937 random(1997);
    std::uniform_int_distribution<int> shared(0, SharedPool - 1);
    QStringList paths;
    for (int p = 0; p < PatchCount; ++p) {
        QList<GobItem> items;
        for (int e = 0; e < EntryCount - SharedPerPatch; ++e)
            items.append(
                {QStringLiteral("mat\\p%1_e%2.mat").arg(p, 4, 10, QLatin1Char('0')).arg(e, 4, 10, QLatin1Char('0')),
                 {}});
        for (int s = 0; s < SharedPerPatch; ++s)
            items.append({QStringLiteral("COG\\Shared%1.cog").arg(shared(random)), {}});
        items.append(
            {QStringLiteral("patchinfo.txt"), QStringLiteral("Name=Patch %1\r\nType=Level\r\n").arg(p).toLatin1()});
        const QString path = gameDir + InactiveDir + QStringLiteral("p%1.gob").arg(p, 4, 10, QLatin1Char('0'));
        writeGob(path, items);
        paths.append(path);
    }
    return paths;
}

// The calling thread's CPU time: on a shared machine, waiting for a core is
// no cost of the code.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

// Nanoseconds per iteration, measured inside each benchmark for the summary.
struct Timing {
    std::vector<double> samples;
    void add(Clock::duration d)
    {
        samples.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()));
    }
    bool empty() const { return samples.empty(); }
    // The machine is shared: the median is the figure other work disturbs least.
    double median() const { return medianOf(samples); }
    static double medianOf(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
    // Median of this sample over the other's taken in the same iteration.
    double ratioTo(const Timing &other) const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < samples.size() && i < other.samples.size(); ++i)
            ratios.push_back(samples[i] / other.samples[i]);
        return medianOf(ratios);
    }
};

} // namespace bench_patch
