// Extracting a ZIP of 2,000 files (mixed sizes, 200 MB in all) through the
// zip component and our engine, against `bsdtar -xf` of the same archive into
// an empty folder, in one run. Goal: at least 0.9 times bsdtar's speed. The
// ratio and the peak memory of both sides are printed at the end.

#include "menu/core/zip_master.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

constexpr int FileCount = 2000;
constexpr qint64 TotalBytes = 200LL * 1000 * 1000;

// Sizes from a few hundred bytes to a few megabytes, spread like an add-on
// CD's (many small texts, some big levels), scaled to the total.
std::vector<qint64> fileSizes()
{
    std::vector<double> weights;
    quint32 x = 12345;
    double sum = 0;
    for (int i = 0; i < FileCount; ++i) {
        x = x * 1103515245u + 12345u;
        const double w = std::exp(((x >> 8) % 10000) / 10000.0 * 9.0); // log-uniform over e^0..e^9
        weights.push_back(w);
        sum += w;
    }
    std::vector<qint64> sizes;
    for (double w : weights)
        sizes.push_back(qint64(w / sum * double(TotalBytes)) + 1);
    return sizes;
}

// Half text that compresses well, half noise that does not.
void fillBlock(std::string &block, int file, qint64 offset)
{
    quint32 x = quint32(file * 2654435761u + offset);
    for (size_t i = 0; i < block.size(); ++i) {
        if ((offset + qint64(i)) / 4096 % 2 == 0) {
            block[i] = "add-on level text for the game; "[(offset + i) % 32];
        } else {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            block[i] = char(x);
        }
    }
}

class BenchArchive {
public:
    BenchArchive()
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        path_ = dir_.filePath("bench.zip");
        struct archive *a = archive_write_new();
        archive_write_set_format_zip(a);
        archive_write_set_options(a, "zip:compression=deflate");
        if (archive_write_open_filename(a, QFile::encodeName(path_).constData()) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(a));
        const std::vector<qint64> sizes = fileSizes();
        std::string block(65536, '\0');
        for (int i = 0; i < FileCount; ++i) {
            struct archive_entry *e = archive_entry_new();
            const std::string name = "folder" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".dat";
            archive_entry_set_pathname(e, name.c_str());
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, sizes[size_t(i)]);
            archive_entry_set_mtime(e, 1000000000, 0);
            archive_write_header(a, e);
            for (qint64 done = 0; done < sizes[size_t(i)];) {
                const qint64 n = std::min<qint64>(qint64(block.size()), sizes[size_t(i)] - done);
                fillBlock(block, i, done);
                archive_write_data(a, block.data(), size_t(n));
                done += n;
            }
            archive_entry_free(e);
        }
        archive_write_close(a);
        archive_write_free(a);
    }
    QString path() const { return path_; }
    QString target(const char *name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString path_;
};

const BenchArchive &benchArchive()
{
    static const BenchArchive archive;
    return archive;
}

double componentSeconds = 0, bsdtarSeconds = 0;

void freshFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

void BM_ZipComponent(benchmark::State &state)
{
    const BenchArchive &archive = benchArchive();
    const QString target = archive.target("component");
    const QString home = QDir::currentPath();
    for (auto _ : state) {
        state.PauseTiming();
        QDir::setCurrent(home);
        freshFolder(target);
        jk::TZipMaster zip;
        int problems = 0;
        zip.OnMessage = [&problems](int code, const QString &) { problems += code > 0; };
        state.ResumeTiming();
        zip.setZipFileName(archive.path());
        zip.ExtrBaseDir = target;
        const int written = zip.Extract();
        state.PauseTiming();
        if (written != FileCount || problems)
            state.SkipWithError("extraction incomplete");
        state.ResumeTiming();
    }
    QDir::setCurrent(home);
    state.SetBytesProcessed(state.iterations() * TotalBytes);
}

void BM_Bsdtar(benchmark::State &state)
{
    const BenchArchive &archive = benchArchive();
    const QString target = archive.target("bsdtar");
    const QByteArray zipPath = QFile::encodeName(archive.path());
    const QByteArray dir = QFile::encodeName(target);
    for (auto _ : state) {
        state.PauseTiming();
        freshFolder(target);
        state.ResumeTiming();
        char *argv[] = {const_cast<char *>("bsdtar"), const_cast<char *>("-xf"), const_cast<char *>(zipPath.constData()),
                        const_cast<char *>("-C"), const_cast<char *>(dir.constData()), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "bsdtar", nullptr, nullptr, argv, environ) != 0
            || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("bsdtar failed (package libarchive-tools)");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes);
}

BENCHMARK(BM_ZipComponent)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Name("zip_component");
BENCHMARK(BM_Bsdtar)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Name("bsdtar");

// Keeps the mean time of both runs for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1000.0;
            if (run.benchmark_name().rfind("zip_component", 0) == 0)
                componentSeconds = seconds;
            else if (run.benchmark_name().rfind("bsdtar", 0) == 0)
                bsdtarSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};


// A /proc/self/status field in KiB.
long statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Peak resident memory of one extraction through the component: the
// process's high-water mark is reset first, so only the extraction counts.
void printComponentPeak()
{
    const BenchArchive &archive = benchArchive();
    const QString target = archive.target("component");
    const QString home = QDir::currentPath();
    freshFolder(target);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const long before = statusKib("VmRSS:");
    jk::TZipMaster zip;
    zip.setZipFileName(archive.path());
    zip.ExtrBaseDir = target;
    zip.Extract();
    QDir::setCurrent(home);
    std::printf("peak memory of the component's extraction: %ld KiB%s (process at %ld KiB before)\n",
                statusKib("VmHWM:"), reset ? "" : " (high-water mark could not be reset)", before);
}

// bsdtar's own peak through GNU time, which is small enough not to lend
// bsdtar its size at exec the way this process would.
void printBsdtarPeak()
{
    const BenchArchive &archive = benchArchive();
    const QString target = archive.target("bsdtar");
    freshFolder(target);
    const QByteArray out = QFile::encodeName(archive.target("bsdtar.rss"));
    const QByteArray command = "/usr/bin/time -f %M -o '" + out + "' bsdtar -xf '"
                               + QFile::encodeName(archive.path()) + "' -C '" + QFile::encodeName(target) + "'";
    if (!QFile::exists(QStringLiteral("/usr/bin/time")) || std::system(command.constData()) != 0) {
        std::printf("peak memory of bsdtar: not measured (needs /usr/bin/time)\n");
        return;
    }
    QFile rss(QFile::decodeName(out));
    rss.open(QIODevice::ReadOnly);
    std::printf("peak memory of bsdtar: %s KiB\n", rss.readAll().trimmed().constData());
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (componentSeconds > 0 && bsdtarSeconds > 0)
        std::printf("speed of the zip component relative to bsdtar: %.2f (goal >= 0.90)\n",
                    bsdtarSeconds / componentSeconds);
    printComponentPeak();
    printBsdtarPeak();
    return 0;
}
