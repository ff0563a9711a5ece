// Extracting a ZIP of 2,000 files (mixed sizes, 200 MB in all) through the
// zip component and our engine, against `bsdtar -xf` of the same archive into
// an empty folder, in one run. Goal: at least 0.9 times bsdtar's speed. The
// ratio and the peak memory of both sides are printed at the end.

#include "bench_zip_archive.h"
#include "menu/core/zip_master.h"

#include <QByteArray>
#include <QCoreApplication>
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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace bench_zip;

double componentSeconds = 0, bsdtarSeconds = 0;
// CPU seconds (user and system) per run, which a busy machine disturbs less than wall time.
double componentCpu = 0, bsdtarCpu = 0;

double cpuSeconds(int who)
{
    struct rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_ZipComponent(benchmark::State &state)
{
    const BenchArchive &archive = benchArchive();
    const QString target = archive.target("component");
    for (auto _ : state) {
        state.PauseTiming();
        freshFolder(target);
        jk::TZipMaster zip;
        int problems = 0;
        zip.OnMessage = [&problems](int code, const QString &) { problems += code > 0; };
        state.ResumeTiming();
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        zip.setZipFileName(archive.path());
        const int written = zip.Extract(target);
        componentCpu += cpuSeconds(RUSAGE_SELF) - cpuBefore;
        state.PauseTiming();
        if (written != FileCount || problems)
            state.SkipWithError("extraction incomplete");
        state.ResumeTiming();
    }
    componentCpu /= double(state.iterations());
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
        const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        char *argv[] = {
            const_cast<char *>("bsdtar"), const_cast<char *>("-xf"),           const_cast<char *>(zipPath.constData()),
            const_cast<char *>("-C"),     const_cast<char *>(dir.constData()), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "bsdtar", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid
            || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("bsdtar failed (package libarchive-tools)");
            break;
        }
        bsdtarCpu += cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    }
    bsdtarCpu /= double(state.iterations());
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
    freshFolder(target);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const long before = statusKib("VmRSS:");
    jk::TZipMaster zip;
    zip.setZipFileName(archive.path());
    zip.Extract(target);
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
    const QByteArray command = "/usr/bin/time -f %M -o '" + out + "' bsdtar -xf '" + QFile::encodeName(archive.path())
                               + "' -C '" + QFile::encodeName(target) + "'";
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
    // The component takes the engine installed with the program, which it
    // finds from the application's folder.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (componentSeconds > 0 && bsdtarSeconds > 0)
        std::printf("speed of the zip component relative to bsdtar: %.2f (goal >= 0.90)\n",
                    bsdtarSeconds / componentSeconds);
    if (componentCpu > 0 && bsdtarCpu > 0)
        std::printf("CPU time per run: zip component %.3f s, bsdtar %.3f s (ratio %.2f)\n", componentCpu, bsdtarCpu,
                    bsdtarCpu / componentCpu);
    printComponentPeak();
    printBsdtarPeak();
    return 0;
}
