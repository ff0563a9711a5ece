// Tavrin's main window on the large world of the library's benchmark (1,000
// patches of 1,000 entries each), offscreen:
//   scan    the Refresh command                 goal: within 1.1x of the library's scan alone
//   paint   the list's first paint after it
//   sort    a click on the "Type" header, then on "Patch", painted
//   toggle  activating a patch and deactivating it again, painted
// Times are the thread's CPU time; ratios are medians of the ratios within
// one iteration.

#include "patch_world.h"
#include "patchmgr/core/patch_library.h"
#include "patchmgr/ui/main_window.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "window_bench.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace bench_patch;

// Answers each call with a default ShellResult and starts nothing, so the window can be driven
// without launching a program.
class NoShell : public jk::Shell {
public:
    jk::ShellResult execute(const QString &, const QString &, const QString &, jk::ShowCommand) override { return {}; }
    jk::ShellResult open(const QString &) override { return {}; }
};

// Member order matters: gameDir is built from dir, and window comes last so that it is destroyed
// before the prompter, sound and shell handed to it.
struct Window {
    QTemporaryDir dir;
    QString gameDir = dir.path() + QStringLiteral("/game/");
    bench_window::CountingPrompter prompter{jk::BoxButton::No};
    jk::RecordingSoundPlayer sound;
    NoShell shell;
    std::unique_ptr<jk::tavrin::MainWindow> window;

    Window()
    {
        writePatchWorld(gameDir);
        // Both variables are set before the first Registry is made, so that it works in folders
        // below the temporary directory.
        qputenv("JK_ADDONS_REGISTRY", QFile::encodeName(dir.path() + QStringLiteral("/registry")));
        QDir().mkpath(dir.path() + QStringLiteral("/wine"));
        qputenv("WINEPREFIX", QFile::encodeName(dir.path() + QStringLiteral("/wine")));
        jk::Registry reg(jk::RootKey::LocalMachine);
        if (!reg.openKey(jk::patch::GameRegistryKey, true))
            throw std::runtime_error("cannot write the game's key");
        // The constructor below is not given gameDir; the window learns the folder from this
        // value, so it is written first.
        reg.writeString(QStringLiteral("Install Path"), gameDir);
        window = std::make_unique<jk::tavrin::MainWindow>(prompter, sound, shell);
        window->show();
        QCoreApplication::processEvents();
    }

    // repaint() paints before it returns; update() would only queue the paint for an event loop
    // that the timed loops never run.
    void paint() { window->patchList->viewport()->repaint(); }
};

Window &window()
{
    static Window instance;
    return instance;
}

Timing libraryTiming, windowTiming, paintTiming, sortTiming, toggleTiming;

void BM_WindowScan(benchmark::State &state)
{
    Window &w = window();
    jk::RecordingSoundPlayer sound;
    jk::patch::PatchLibrary bare(sound);
    // The same folder as the window's, so both sides of the ratio read the same archives.
    bare.GameDir = w.gameDir;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(bare.RefreshPatchList());
        libraryTiming.add(Clock::now() - start);

        start = Clock::now();
        w.window->refreshPatches();
        windowTiming.add(Clock::now() - start);

        start = Clock::now();
        w.paint();
        paintTiming.add(Clock::now() - start);
    }
    if (w.prompter.boxes > 0)
        state.SkipWithError("the window showed a box");
}

void BM_WindowSort(benchmark::State &state)
{
    Window &w = window();
    for (auto _ : state) {
        const auto start = Clock::now();
        // Alternating the columns means neither call sorts by the column just sorted, and each
        // iteration ends on column 0, where the next one expects to start.
        w.window->sortByColumn(1);
        w.paint();
        w.window->sortByColumn(0);
        w.paint();
        sortTiming.add(Clock::now() - start);
    }
}

void BM_WindowToggle(benchmark::State &state)
{
    Window &w = window();
    // The toggle acts on the current row, so one is chosen before timing; 500 lies inside the
    // 1,000 rows. Toggling in pairs leaves the patch as it was for the next iteration.
    w.window->patchList->setCurrentIndex(w.window->model().index(500, 0));
    for (auto _ : state) {
        const auto start = Clock::now();
        w.window->toggleSelectedPatch();
        w.paint();
        w.window->toggleSelectedPatch();
        w.paint();
        toggleTiming.add(Clock::now() - start);
    }
}

// The library may call a benchmark several times with growing iteration counts; the global timings
// are not cleared between calls, so the medians cover those trial runs too.
BENCHMARK(BM_WindowScan)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_WindowSort)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WindowToggle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void printSummary()
{
    // Not the quotient of the two printed medians: library 100, 200, 400 and window 105, 180, 480
    // give ratios 1.05, 0.9, 1.2, so 1.05, while the medians give 180 / 200 = 0.9.
    const double scanRatio = windowTiming.ratioTo(libraryTiming);
    std::printf("\nworld: %d patches x %d entries; CPU time, medians of %zu runs\n", PatchCount, EntryCount,
                windowTiming.samples.size());
    std::printf("window scan %.1f ms vs library scan %.1f ms: %.2fx (goal <= 1.1x) %s\n", windowTiming.median() / 1e6,
                libraryTiming.median() / 1e6, scanRatio, scanRatio <= 1.1 ? "met" : "MISSED");
    std::printf("the list's first paint after it: %.2f ms\n", paintTiming.median() / 1e6);
    std::printf("two header clicks, painted: %.2f ms\n", sortTiming.median() / 1e6);
    std::printf("toggle on and off, painted: %.2f ms\n", toggleTiming.median() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first.
    bench_window::renderOffscreenByDefault();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    window(); // built once, before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A command-line filter can leave the scan out, and then there is no ratio to print. Sort or
    // toggle left out alone shows as 0.00 ms.
    if (!windowTiming.empty() && !libraryTiming.empty())
        printSummary();
    // The static Window outlives app, but widgets must be destroyed while the QApplication still
    // exists.
    window().window.reset();
    return 0;
}
