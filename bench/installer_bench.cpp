// The installer with its live progress window (offscreen), in one run:
//   a 200 MB GOB through copyWithProgress against `cp` of the same file,
//   goal at least 0.8 times cp's speed;
//   the 200 MB, 2,000-file ZIP through extractZip against `bsdtar -xf`,
//   goal at least 0.9 times bsdtar's speed;
//   the same GOB and ZIP as whole installs, each recorded in the game
//   folder's journal (hashed, flushed before it is placed), against the
//   plain copy and extraction: what undo costs. For the ZIP the goal is at
//   least half the extraction's speed; for the GOB at least a fifth of the
//   copy's, since the kernel copies at several GB/s and the SHA-1 of every
//   byte placed runs at about one.
// Ratios are printed at the end.

#include "bench_zip_archive.h"
#include "menu/core/installer.h"
#include "menu/ui/progress_window.h"
#include "speed_ratio.h"
#include "whole_process.h"
#include "window_bench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace bench_zip;

constexpr qint64 GobBytes = 200LL * 1000 * 1000;

class BenchGob {
public:
    BenchGob()
    {
        path_ = dir_.filePath("LEVEL.GOB");
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the GOB");
        std::string block(1 << 20, '\0');
        // 200,000,000 bytes in 1 MiB blocks take 191 rounds: 190 full ones, then the min below
        // cuts the last to 770,560 bytes. Passing the offset to fillBlock keeps its 4096-byte
        // stripes of text and noise running on across blocks.
        for (qint64 done = 0; done < GobBytes; done += qint64(block.size())) {
            fillBlock(block, 7, done);
            file.write(block.data(), qint64(std::min<qint64>(qint64(block.size()), GobBytes - done)));
        }
    }
    QString path() const { return path_; }
    QString target(const char *name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString path_;
};

const BenchGob &benchGob()
{
    // Written on the first call, which both copy benchmarks make before their timed loop, so both
    // read the same file and neither is timed for making it.
    static const BenchGob gob;
    return gob;
}

// The window as the program has it: the progress window shown, events
// processed through the application.
struct LiveInstaller {
    bench_window::CountingPrompter prompter{jk::BoxButton::Ok};
    jk::menu::ProgressWindow window;
    jk::TZipMaster zip;
    jk::menu::Installer installer{prompter, window, zip};
    LiveInstaller()
    {
        installer.pumpEvents = [] { QCoreApplication::processEvents(); };
        window.showProgress();
    }
};

// Times `work` once per iteration, each time into `folder` made afresh.
template <typename Work>
void inFreshFolder(benchmark::State &state, const QString &folder, Work work)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshFolder(folder);
        state.ResumeTiming();
        work();
    }
}

void BM_CopyWithProgress(benchmark::State &state)
{
    const BenchGob &gob = benchGob();
    const QString folder = gob.target("copy");
    LiveInstaller live;
    inFreshFolder(state, folder, [&] { live.installer.copyWithProgress(gob.path(), folder + u'/'); });
    if (QFileInfo(folder + QStringLiteral("/LEVEL.GOB")).size() != GobBytes)
        state.SkipWithError("copy incomplete");
    state.SetBytesProcessed(state.iterations() * GobBytes);
}

void BM_Cp(benchmark::State &state)
{
    const BenchGob &gob = benchGob();
    const QString folder = gob.target("cp");
    for (auto _ : state) {
        state.PauseTiming();
        freshFolder(folder);
        state.ResumeTiming();
        if (!bench_process::run({"cp", QFile::encodeName(gob.path()), QFile::encodeName(folder + u'/')})) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * GobBytes);
}

void BM_ExtractZip(benchmark::State &state)
{
    const BenchArchive &archive = benchArchive();
    const QString target = archive.target("installer");
    LiveInstaller live;
    inFreshFolder(state, target, [&] { live.installer.extractZip(archive.path(), target); });
    if (live.prompter.boxes || live.zip.LastSummary().Extracted != FileCount)
        state.SkipWithError("extraction incomplete");
    state.SetBytesProcessed(state.iterations() * TotalBytes);
}

// One row installed into a fresh game folder, journal and all.
void installRow(LiveInstaller &live, const QString &game, const QString &source, jk::menu::InstallKind kind,
                const char *folder)
{
    jk::menu::InstallChoice choice;
    choice.focusedRow = 0;
    choice.gamePath = game + u'/';
    jk::menu::InstallRow row;
    row.source = source;
    row.fileName = QFileInfo(source).fileName();
    row.kind = kind;
    row.destination = choice.gamePath + QLatin1String(folder);
    choice.rows = {row};
    live.installer.install(choice);
}

void BM_InstallGob(benchmark::State &state)
{
    const BenchGob &gob = benchGob();
    const QString game = gob.target("game");
    LiveInstaller live;
    inFreshFolder(state, game, [&] { installRow(live, game, gob.path(), jk::menu::InstallKind::Gob, "EPISODE/"); });
    if (QFileInfo(game + QStringLiteral("/EPISODE/LEVEL.GOB")).size() != GobBytes)
        state.SkipWithError("install incomplete");
    state.SetBytesProcessed(state.iterations() * GobBytes);
}

void BM_InstallZip(benchmark::State &state)
{
    const BenchArchive &archive = benchArchive();
    const QString game = archive.target("game");
    LiveInstaller live;
    inFreshFolder(state, game, [&] { installRow(live, game, archive.path(), jk::menu::InstallKind::Zip, "ENTRIES"); });
    if (live.zip.LastSummary().Extracted != FileCount)
        state.SkipWithError("install incomplete");
    state.SetBytesProcessed(state.iterations() * TotalBytes);
}

void BM_BsdtarX(benchmark::State &state)
{
    const BenchArchive &archive = benchArchive();
    const QString target = archive.target("bsdtar");
    for (auto _ : state) {
        state.PauseTiming();
        freshFolder(target);
        state.ResumeTiming();
        if (!bench_process::run(
                {"bsdtar", "-xf", QFile::encodeName(archive.path()), "-C", QFile::encodeName(target)})) {
            state.SkipWithError("bsdtar failed (package libarchive-tools)");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes);
}

BENCHMARK(BM_CopyWithProgress)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->Name("copy_with_progress");
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->Name("cp");
BENCHMARK(BM_ExtractZip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Name("extract_zip");
BENCHMARK(BM_BsdtarX)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Name("bsdtar");
BENCHMARK(BM_InstallGob)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->Name("install_gob");
BENCHMARK(BM_InstallZip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Name("install_zip");

} // namespace

int main(int argc, char **argv)
{
    bench_window::renderOffscreenByDefault();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_ratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench_ratio::printRatio("copy_with_progress", "cp", 0.8);
    bench_ratio::printRatio("extract_zip", "bsdtar", 0.9);
    bench_ratio::printRatio("install_gob", "copy_with_progress", 0.2);
    bench_ratio::printRatio("install_zip", "extract_zip", 0.5);
    return 0;
}
