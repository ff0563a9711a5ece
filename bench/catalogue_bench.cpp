// The file listing on a folder of 100,000 files, one in ten fitting "*.ZIP",
// against the floor of a plain readdir plus stat of every entry in the same
// run; the listing should stay within 1.5 times that floor. Then the sort of
// the listed entries by each order.

#include "menu/catalogue/file_listing.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>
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
            // Spread the numbers so that neither name nor size follows the
            // creation order.
            const int key = int((i * 7919LL) % FileCount);
            const char *ext = i % 10 != 0 ? ".dat" : (i % 20 == 0 ? ".ZIP" : ".zip");
            const QByteArray path = root + "/addon" + QByteArray::number(key) + ext;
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
