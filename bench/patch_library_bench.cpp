// The patch library on a large world: 1,000 patches of 1,000 entries each,
// about 1% of the entry names shared between patches.
//   scan      reading every archive's index       goal: within 1.5x of reading the index bytes raw
//   conflicts the conflict pass through the index  goal: within 1x of the scan that feeds it,
//                                                        and 100x faster than pairwise
//   shared    every row's shared entries           goal: within 2x of the conflict pass
// The pairwise reference is far too slow for the whole world; it runs on a
// subset and is extrapolated to every pair.
// Times are the thread's CPU time: on a shared machine, waiting for a core
// is no cost of the code. Each iteration times the steps one after the other,
// and the ratios are medians of the ratios within one iteration.

#include "patchmgr/core/gob_writer.h"
#include "patchmgr/core/patch_library.h"
#include "platform/files.h"
#include "platform/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace jk::patch;
// The calling thread's CPU time.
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

constexpr int PatchCount = 1000;
constexpr int EntryCount = 1000;
constexpr int SharedPerPatch = 10; // 1% of each patch's entries
constexpr int SharedPool = 500;
constexpr int PairwiseSubset = 12;

struct World {
    QTemporaryDir dir;
    QString gameDir;
    QStringList paths;
    jk::RecordingSoundPlayer sound;
    std::unique_ptr<PatchLibrary> library;

    World()
    {
        gameDir = dir.path() + u'/';
        QDir().mkpath(gameDir + ActiveDir);
        std::mt19937 random(1997);
        std::uniform_int_distribution<int> shared(0, SharedPool - 1);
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
        library = std::make_unique<PatchLibrary>(sound);
        library->GameDir = gameDir;
        library->RefreshPatchList();
    }
};

World &world()
{
    static World instance;
    return instance;
}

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
Timing scanTiming, rawTiming, conflictTiming, sharedTiming, pairTiming;

// The same index bytes read with plain system calls: header, then the index.
void readIndexesRaw(benchmark::State &state, const std::vector<QByteArray> &paths, std::vector<char> &buffer)
{
    for (const QByteArray &path : paths) {
        const int fd = ::open(path.constData(), O_RDONLY);
        char header[16];
        if (fd < 0 || ::read(fd, header, 16) != 16)
            state.SkipWithError("cannot read");
        qint32 count;
        std::memcpy(&count, header + 12, 4);
        buffer.resize(size_t(count) * 136);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
    }
}

// Each iteration times the raw read, the scan, the conflict pass and every
// row's shared entries, so all see the same moment of a shared machine. The
// records live on after the scan (the rows own them), so freeing them is
// left out of the time, as the next scan pays for it.
void BM_ScanConflictsShared(benchmark::State &state)
{
    const QStringList &paths = world().paths;
    PatchLibrary &library = *world().library;
    std::vector<QByteArray> encoded;
    for (const QString &path : paths)
        encoded.push_back(QFile::encodeName(path));
    std::vector<char> buffer;
    for (auto _ : state) {
        auto start = Clock::now();
        readIndexesRaw(state, encoded, buffer);
        rawTiming.add(Clock::now() - start);

        std::vector<TPatch> records(size_t(paths.size()));
        start = Clock::now();
        for (qsizetype i = 0; i < paths.size(); ++i)
            records[size_t(i)].LoadFromFile(paths[i]);
        scanTiming.add(Clock::now() - start);

        start = Clock::now();
        benchmark::DoNotOptimize(library.FindConflicts());
        conflictTiming.add(Clock::now() - start);

        start = Clock::now();
        size_t shared = 0;
        for (int row = 0; row < int(library.rows().size()); ++row)
            shared += library.sharedEntries(row).size();
        benchmark::DoNotOptimize(shared);
        sharedTiming.add(Clock::now() - start);

        state.PauseTiming();
        records.clear();
        state.ResumeTiming();
    }
    state.counters["raw_ms"] = rawTiming.median() / 1e6;
    state.counters["scan_ms"] = scanTiming.median() / 1e6;
    state.counters["pass_ms"] = conflictTiming.median() / 1e6;
    state.counters["shared_ms"] = sharedTiming.median() / 1e6;
}

// The pairwise reference: every pair, each entry searched linearly in the
// other's list, texts built as the pairs are found.
bool shareLinear(const TPatch &a, const TPatch &b)
{
    for (const QByteArrayView name : a.Files)
        for (const QByteArrayView other : b.Files)
            if (sameEntryName(name, other))
                return true;
    return false;
}

void BM_PairwiseReference(benchmark::State &state)
{
    const auto &rows = world().library->rows();
    const int n = PairwiseSubset;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<QString> texts(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (shareLinear(*rows[size_t(i)].patch, *rows[size_t(j)].patch)) {
                    texts[size_t(i)] += rows[size_t(j)].caption;
                    texts[size_t(j)] += rows[size_t(i)].caption;
                }
        benchmark::DoNotOptimize(texts.data());
        pairTiming.add(Clock::now() - start);
    }
}

BENCHMARK(BM_ScanConflictsShared)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_PairwiseReference)->Unit(benchmark::kMillisecond)->Iterations(1);

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

void printSummary()
{
    const double pairsSubset = PairwiseSubset * (PairwiseSubset - 1) / 2.0;
    const double pairsAll = PatchCount * (PatchCount - 1) / 2.0;
    const double pairwise = pairTiming.median() / pairsSubset * pairsAll;
    const double scanRatio = scanTiming.ratioTo(rawTiming);
    const double passRatio = conflictTiming.ratioTo(scanTiming);
    const double sharedRatio = sharedTiming.ratioTo(conflictTiming);
    const double speedup = pairwise / conflictTiming.median();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\nworld: %d patches x %d entries, %d shared names per patch; CPU time, medians of %zu runs\n",
                PatchCount, EntryCount, SharedPerPatch, scanTiming.samples.size());
    std::printf("scan %.1f ms vs raw index read %.1f ms: %.2fx (goal <= 1.5x) %s\n", scanTiming.median() / 1e6,
                rawTiming.median() / 1e6, scanRatio, verdict(scanRatio <= 1.5));
    std::printf("conflict pass %.1f ms vs scan %.1f ms: %.2fx (goal <= 1x) %s\n", conflictTiming.median() / 1e6,
                scanTiming.median() / 1e6, passRatio, verdict(passRatio <= 1.0));
    std::printf("every row's shared entries %.1f ms vs conflict pass %.1f ms: %.2fx (goal <= 2x) %s\n",
                sharedTiming.median() / 1e6, conflictTiming.median() / 1e6, sharedRatio, verdict(sharedRatio <= 2.0));
    std::printf(
        "conflict pass %.1f ms vs pairwise %.0f ms (extrapolated from %d patches, %.0f of %.0f pairs): "
        "%.0fx faster (goal >= 100x) %s\n",
        conflictTiming.median() / 1e6, pairwise / 1e6, PairwiseSubset, pairsSubset, pairsAll, speedup,
        verdict(speedup >= 100));
    std::printf("peak memory: %ld MiB\n", usage.ru_maxrss / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    world(); // built once, before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!scanTiming.empty() && !rawTiming.empty() && !conflictTiming.empty() && !sharedTiming.empty()
        && !pairTiming.empty())
        printSummary();
    return 0;
}
