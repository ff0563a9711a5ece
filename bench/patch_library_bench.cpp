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

#include "patch_world.h"
#include "patchmgr/core/patch_library.h"
#include "platform/files.h"
#include "platform/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace jk::patch;
using namespace bench_patch;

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
        paths = writePatchWorld(gameDir);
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
        for (int row = 0; row < int(library.Rows().size()); ++row)
            shared += library.SharedEntries(row).size();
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
    const auto &rows = world().library->Rows();
    const int n = PairwiseSubset;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<QString> texts(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (shareLinear(*rows[size_t(i)].patch, *rows[size_t(j)].patch)) {
                    texts[size_t(i)] += rows[size_t(j)].patch->Name;
                    texts[size_t(j)] += rows[size_t(i)].patch->Name;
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
