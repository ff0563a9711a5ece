// A folder change in the browser on a folder of 100,000 matching ZIP files
// (description lookup, mask choice, listing, row count, sort by name), against
// the listing's ReadFolder alone on the same folder in the same run. The
// window's share should stay within 1.2 times the listing. Then the work a
// column click and a screenful of cells cost on that folder.

#include "big_folder.h"
#include "menu/catalogue/file_listing.h"
#include "menu/core/folder_browser.h"

#include <QDir>

#include <benchmark/benchmark.h>

namespace {

using bench_folder::BigFolder;

const BigFolder &bigFolder()
{
    static const BigFolder folder([](int i) { return i % 2 ? ".ZIP" : ".zip"; });
    static const bool warm = [] {
        // One pass first, so neither contender pays for a cold cache.
        jk::TFileListing listing;
        listing.ReadFolder(folder.path(), "*.ZIP");
        return true;
    }();
    Q_UNUSED(warm);
    return folder;
}

struct CountingView : jk::menu::BrowserView {
    int count = 0;
    void clearDescription() override {}
    void setDescription(const QString &) override {}
    void setItemCount(int n) override { count = n; }
    int itemCount() const override { return count; }
    void deleteAllItems() override { count = 0; }
    int focusedRow() const override { return 0; }
    void setInstallEnabled(bool) override {}
};

void BM_ReadFolder(benchmark::State &state)
{
    const QString folder = bigFolder().path(); // made (and warmed) outside the timing
    const QString mask = QStringLiteral("*.ZIP");
    jk::TFileListing listing;
    for (auto _ : state)
        benchmark::DoNotOptimize(listing.ReadFolder(folder, mask));
    state.counters["entries"] = listing.Count();
}
BENCHMARK(BM_ReadFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirsChange(benchmark::State &state)
{
    const QString folder = bigFolder().path();
    CountingView view;
    jk::menu::FolderBrowser browser(view);
    browser.LangExt = QStringLiteral(".GER");
    for (auto _ : state)
        browser.enterFolder(folder);
    state.counters["entries"] = view.count;
}
BENCHMARK(BM_DirsChange)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByNameAfterReading(benchmark::State &state)
{
    // The name sort alone on the folder's unsorted reading order: the share
    // of the folder change that the window adds on top of the listing.
    const QString folder = bigFolder().path();
    jk::TFileListing listing;
    for (auto _ : state) {
        state.PauseTiming();
        listing.ReadFolder(folder, QStringLiteral("*.ZIP"));
        state.ResumeTiming();
        listing.SortFiles(jk::SortByName, true);
    }
}
BENCHMARK(BM_SortByNameAfterReading)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ColumnClickAndScreenful(benchmark::State &state)
{
    const QString folder = bigFolder().path();
    CountingView view;
    jk::menu::FolderBrowser browser(view);
    browser.enterFolder(folder);
    int top = 0;
    for (auto _ : state) {
        browser.sortByColumn(int(state.range(0)));
        // Twelve rows show at a time; the list asks for each cell of them.
        top = (top + 4999) % (view.count - 12);
        browser.cacheRows(top, top + 11);
        for (int row = top; row < top + 12; ++row)
            for (int column = 0; column < 3; ++column)
                benchmark::DoNotOptimize(browser.cellText(row, column));
    }
}
BENCHMARK(BM_ColumnClickAndScreenful)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
