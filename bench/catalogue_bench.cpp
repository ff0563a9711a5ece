// The file listing on a folder of 100,000 files, one in ten fitting "*.ZIP",
// against the floor of a plain readdir plus stat of every entry in the same
// run; the listing should stay within 1.5 times that floor. Then the sort of
// the listed entries by each order.

#include "big_folder.h"
#include "menu/catalogue/file_listing.h"

#include <QByteArray>
#include <QFile>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>

namespace {

using bench_folder::BigFolder;

const BigFolder &bigFolder()
{
    static const BigFolder folder([](int i) { return i % 10 != 0 ? ".dat" : (i % 20 == 0 ? ".ZIP" : ".zip"); });
    return folder;
}

void BM_ReaddirStat(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(bigFolder().path());
    for (auto _ : state) {
        DIR *dir = opendir(path.constData());
        long long total = 0;
        while (const dirent *item = readdir(dir)) {
            struct stat status;
            if (fstatat(dirfd(dir), item->d_name, &status, 0) == 0)
                total += status.st_size;
        }
        closedir(dir);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReaddirStat)->Unit(benchmark::kMillisecond);

void BM_ReadFolder(benchmark::State &state)
{
    jk::TFileListing listing;
    for (auto _ : state)
        benchmark::DoNotOptimize(listing.ReadFolder(bigFolder().path(), "*.ZIP"));
    state.counters["entries"] = listing.Count();
}
BENCHMARK(BM_ReadFolder)->Unit(benchmark::kMillisecond);

void BM_SortFiles(benchmark::State &state)
{
    const auto order = quint8(state.range(0));
    const bool ascending = state.range(1) != 0;
    jk::TFileListing listing;
    for (auto _ : state) {
        state.PauseTiming();
        listing.ReadFolder(bigFolder().path(), "*.ZIP"); // back to the folder's own order
        state.ResumeTiming();
        listing.SortFiles(order, ascending);
    }
}
BENCHMARK(BM_SortFiles)
    ->ArgsProduct({{jk::SortByName, jk::SortBySize, jk::SortByDate, jk::SortByExt}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
