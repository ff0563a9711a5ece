// A folder change in the browser on a folder of 100,000 matching ZIP files
// (description lookup, mask choice, listing, row count, sort by name), against
// the listing's ReadFolder alone on the same folder in the same run. The
// window's share should stay within 1.2 times the listing. Then the work a
// column click and a screenful of cells cost on that folder.

#include "menu/catalogue/file_listing.h"
#include "menu/core/folder_browser.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FileCount = 100000;

class BigFolder {
public:
    BigFolder()
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        const QByteArray root = QFile::encodeName(dir_.path());
        for (int i = 0; i < FileCount; ++i) {
            // Names, sizes and dates spread so that no order follows creation.
            const int key = int((i * 7919LL) % FileCount);
            const QByteArray path = root + "/addon" + QByteArray::number(key) + (i % 2 ? ".ZIP" : ".zip");
            const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (fd < 0)
                throw std::runtime_error("cannot create " + path.toStdString());
            const timespec times[2] = {{0, UTIME_OMIT}, {1600000000 + key * 61LL, 0}};
            if (ftruncate(fd, (key * 37) % 50000) != 0 || futimens(fd, times) != 0) {
                close(fd);
                throw std::runtime_error("cannot size " + path.toStdString());
            }
            close(fd);
        }
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

const BigFolder &bigFolder()
{
    static const BigFolder folder;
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
