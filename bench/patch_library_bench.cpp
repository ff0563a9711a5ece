// The patch library on a large world: 1,000 patches of 1,000 entries each,
// about 1% of the entry names shared between patches.
//   scan      reading every archive's index       goal: within 1.5x of reading the index bytes raw
//   conflicts the conflict pass through the index  goal: within 1x of the scan that feeds it,
//                                                        and 100x faster than pairwise
//   refresh   the scan and the conflict pass       goal: within 2x of reading the index bytes raw
//   shared    every row's shared entries           goal: within 2x of the conflict pass
//   memory    the program's peak while the world is read and its conflicts found
//                                                  goal: within 3x of the names' own bytes
// RefreshPatchList as the window runs it (both stores listed, locked,
// sorted) is timed too, against the raw read, without a goal of its own.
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
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace jk::patch;
using namespace bench_patch;

constexpr int PairwiseSubset = 12;

// A figure of this process's memory from /proc/self/status, in bytes: the
// resident set ("VmRSS") or its peak ("VmHWM").
qint64 statusBytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field) + 1)) * 1024;
    return -1;
}

// Starts the peak over from what the process holds now.
bool resetPeak()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return bool(clearRefs);
}

// The bytes of every entry name in the indexes, each up to its zero byte,
// read with plain system calls.
qint64 rawNameBytes(const QStringList &paths)
{
    qint64 bytes = 0;
    std::vector<char> index;
    for (const QString &path : paths) {
        QFile file(path);
        char header[16];
        if (!file.open(QIODevice::ReadOnly) || file.read(header, 16) != 16)
            return -1;
        qint32 count;
        std::memcpy(&count, header + 12, 4);
        index.resize(size_t(count) * 136);
        if (file.read(index.data(), qint64(index.size())) != qint64(index.size()))
            return -1;
        for (qint32 e = 0; e < count; ++e)
            bytes += qint64(strnlen(index.data() + size_t(e) * 136 + 8, 128));
    }
    return bytes;
}

struct World {
    QTemporaryDir dir;
    QString gameDir;
    QStringList paths;
    jk::RecordingSoundPlayer sound;
    std::unique_ptr<PatchLibrary> library;
    qint64 nameBytes = 0;
    qint64 peakBefore = -1; // the process before the library read anything
    qint64 peakLoaded = -1; // its peak while the library read the world and found its conflicts

    World()
    {
        gameDir = dir.path() + u'/';
        paths = writePatchWorld(gameDir);
        nameBytes = rawNameBytes(paths);
        if (resetPeak())
            peakBefore = statusBytes("VmHWM:");
        library = std::make_unique<PatchLibrary>(sound);
        library->GameDir = gameDir;
        library->RefreshPatchList();
        if (peakBefore >= 0)
            peakLoaded = statusBytes("VmHWM:");
    }
};

World &world()
{
    static World instance;
    return instance;
}

Timing scanTiming, rawTiming, conflictTiming, refreshTiming, sharedTiming, pairTiming;
std::vector<double> wholeRatios; // (scan + conflict pass) / raw read, per iteration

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
        wholeRatios.push_back((scanTiming.samples.back() + conflictTiming.samples.back()) / rawTiming.samples.back());

        start = Clock::now();
        benchmark::DoNotOptimize(library.RefreshPatchList());
        refreshTiming.add(Clock::now() - start);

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
    state.counters["refresh_ms"] = refreshTiming.median() / 1e6;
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
    const double whole = Timing::medianOf(wholeRatios);
    std::printf("refresh (scan + conflict pass) %.1f ms vs raw index read %.1f ms: %.2fx (goal <= 2x) %s\n",
                (scanTiming.median() + conflictTiming.median()) / 1e6, rawTiming.median() / 1e6, whole,
                verdict(whole <= 2.0));
    std::printf("RefreshPatchList as the window runs it %.1f ms: %.2fx the raw index read\n",
                refreshTiming.median() / 1e6, refreshTiming.ratioTo(rawTiming));
    const World &w = world();
    const double mib = 1024.0 * 1024.0;
    if (w.peakLoaded >= 0) {
        const double memoryRatio = double(w.peakLoaded) / double(w.nameBytes);
        std::printf(
            "peak memory while the world is read and its conflicts found %.1f MiB (the process before "
            "%.1f MiB) vs raw name bytes %.1f MiB: %.2fx (goal <= 3x) %s\n",
            double(w.peakLoaded) / mib, double(w.peakBefore) / mib, double(w.nameBytes) / mib, memoryRatio,
            verdict(memoryRatio <= 3.0));
    } else {
        std::printf("peak memory of the world: not measured (/proc/self/clear_refs cannot be written)\n");
    }
    std::printf("peak memory of the whole benchmark, which keeps a second world: %ld MiB\n", usage.ru_maxrss / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    world(); // built once, before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!scanTiming.empty() && !rawTiming.empty() && !conflictTiming.empty() && !refreshTiming.empty()
        && !sharedTiming.empty() && !pairTiming.empty())
        printSummary();
    return 0;
}
