// Applying a patch set against the bare renames it makes. 1,000 patches of
// 20 entries each on one file system; the sets "Lower" (p0000-p0499) and
// "Upper" (p0250-p0749), so a switch moves 250 patches out of the active
// store and 250 in.
//   apply   ApplyPatchSet from Lower to Upper: the lock, the set file, both
//           stores listed, the set's 500 archives read for clashes, the
//           journal written and flushed, 500 moves, both folders flushed
//   renames the same 500 renames in a plain loop
//   goal: the apply within 2x of the renames
// Each iteration times both, one after the other, so they see the same
// moment of a shared machine; the ratio is the median of the ratios within
// an iteration. Times are wall-clock: a flush waits for the disk, and the
// user waits with it. The thread's CPU time is shown beside them.

#include "patch_world.h"
#include "patchmgr/core/gob_writer.h"
#include "patchmgr/core/patch_library.h"
#include "patchmgr/core/patch_sets.h"
#include "platform/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

using namespace jk::patch;
using bench_patch::Timing;

constexpr int Patches = 1000;
constexpr int Entries = 20;

QString patchFile(int n)
{
    return QStringLiteral("p%1.gob").arg(n, 4, 10, QLatin1Char('0'));
}

bool inLower(int n)
{
    return n < 500;
}

bool inUpper(int n)
{
    return n >= 250 && n < 750;
}

struct World {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/bench_set_switch-XXXXXX")};
    jk::RecordingSoundPlayer sound;
    std::unique_ptr<PatchLibrary> library;
    QString inactive, active;
    // The moves from Lower to Upper, as paths.
    std::vector<std::pair<QByteArray, QByteArray>> toUpper;

    World()
    {
        library = std::make_unique<PatchLibrary>(sound);
        library->GameDir = dir.path() + u'/';
        QDir().mkpath(library->GameDir + ActiveDir);
        inactive = library->StorePath(0);
        active = library->StorePath(1);
        for (int n = 0; n < Patches; ++n) {
            QList<GobItem> items;
            for (int e = 0; e < Entries; ++e)
                items.append({QStringLiteral("mat\\p%1_e%2.mat").arg(n).arg(e), QByteArray(64, 'x')});
            items.append(
                {QStringLiteral("patchinfo.txt"), QStringLiteral("Name=Patch %1\r\nType=Level\r\n").arg(n).toLatin1()});
            writeGob((inUpper(n) ? active : inactive) + patchFile(n), items);
        }
        SavePatchSet(*library, QStringLiteral("Upper"));
        for (int n = 0; n < Patches; ++n) {
            const bool upper = inUpper(n), lower = inLower(n);
            if (upper != lower)
                toUpper.push_back({QFile::encodeName((lower ? active : inactive) + patchFile(n)),
                                   QFile::encodeName((lower ? inactive : active) + patchFile(n))});
        }
        renames(true); // now Lower
        SavePatchSet(*library, QStringLiteral("Lower"));
    }

    // The moves between the sets in a plain loop; `back` from Upper to Lower.
    void renames(bool back) const
    {
        for (const auto &[lowerPlace, upperPlace] : toUpper)
            if (::rename((back ? upperPlace : lowerPlace).constData(), (back ? lowerPlace : upperPlace).constData())
                != 0)
                std::perror("rename");
    }
};

World &world()
{
    static World instance;
    return instance;
}

Timing applyWall, renameWall, applyCpu, renameCpu;

struct Stopwatch {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    bench_patch::Clock::time_point cpu = bench_patch::Clock::now();
    void stop(Timing &wallTiming, Timing &cpuTiming) const
    {
        wallTiming.add(std::chrono::steady_clock::now() - wall);
        cpuTiming.add(bench_patch::Clock::now() - cpu);
    }
};

void BM_ApplyAgainstRenames(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        const Stopwatch renaming;
        w.renames(false);
        renaming.stop(renameWall, renameCpu);
        w.renames(true);

        const Stopwatch applying;
        const SetApplyResult result = ApplyPatchSet(*w.library, QStringLiteral("Upper"));
        applying.stop(applyWall, applyCpu);
        if (result.activated.size() + result.deactivated.size() != qsizetype(w.toUpper.size()))
            state.SkipWithError("the apply moved something else");
        ApplyPatchSet(*w.library, QStringLiteral("Lower"));
    }
    state.counters["apply_ms"] = applyWall.median() / 1e6;
    state.counters["renames_ms"] = renameWall.median() / 1e6;
}

BENCHMARK(BM_ApplyAgainstRenames)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    world(); // built once, before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (applyWall.empty())
        return 0;
    const double ratio = applyWall.ratioTo(renameWall);
    std::printf("\nworld: %d patches x %d entries, %zu moves per switch; medians of %zu runs\n", Patches, Entries,
                world().toUpper.size(), applyWall.samples.size());
    std::printf("apply %.2f ms vs the same renames %.2f ms (wall): %.2fx (goal <= 2x) %s\n", applyWall.median() / 1e6,
                renameWall.median() / 1e6, ratio, ratio <= 2.0 ? "met" : "MISSED");
    std::printf("speed of the apply relative to the renames: %.2f (goal >= 0.50)\n", 1 / ratio);
    std::printf("thread CPU time: apply %.2f ms, renames %.2f ms: %.2fx\n", applyCpu.median() / 1e6,
                renameCpu.median() / 1e6, applyCpu.ratioTo(renameCpu));
    return 0;
}
