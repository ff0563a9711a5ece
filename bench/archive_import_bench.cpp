// A 100 MB GOB imported straight from a downloaded ZIP, as whole processes:
//   import    tavrin-cli import --yes pack.zip
//   by hand   bsdtar -xf pack.zip, then tavrin-cli import --yes of the GOB it unpacked
// Goal: the import within 1.5 times the two by hand. The ratio is printed at
// the end.
//   bench_archive_import --fixture DIR   writes the ZIP and two game folders
//                                        into DIR and prints the two command
//                                        lines, for timing them elsewhere

#include "bench_zip_archive.h"
#include "patchmgr/core/gob_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

constexpr qint64 GobBytes = 100LL * 1000 * 1000;

// DIR/pack.zip holding pack/levels/big.gob (half text, half noise) and a
// readme; DIR/import/ and DIR/by-hand/ are game folders with empty stores.
void writeFixture(const QString &dir)
{
    std::string block(GobBytes, '\0');
    bench_zip::fillBlock(block, 3, 0);
    const QByteArray gob = jk::patch::buildGob({{QStringLiteral("level.jkl"), QByteArray::fromStdString(block)}});
    block.clear();

    struct archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:compression=deflate");
    if (archive_write_open_filename(a, QFile::encodeName(dir + "/pack.zip").constData()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    const auto add = [&](const char *name, const QByteArray &data) {
        struct archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, name);
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, data.size());
        archive_entry_set_mtime(e, 1000000000, 0);
        archive_write_header(a, e);
        archive_write_data(a, data.constData(), size_t(data.size()));
        archive_entry_free(e);
    };
    add("pack/readme.txt", "A level for the benchmark.\r\n");
    add("pack/levels/big.gob", gob);
    if (archive_write_close(a) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    archive_write_free(a);
    for (const char *game : {"import", "by-hand"})
        QDir().mkpath(dir + u'/' + QLatin1String(game) + QStringLiteral("/Tavrin/active"));
}

QList<QByteArray> importCommand(const QString &dir)
{
    return {TAVRIN_CLI, "--game", QFile::encodeName(dir + "/import"),
            "import",   "--yes",  QFile::encodeName(dir + "/pack.zip")};
}

QList<QByteArray> unpackCommand(const QString &dir)
{
    return {"bsdtar", "-xf", QFile::encodeName(dir + "/pack.zip"), "-C", QFile::encodeName(dir)};
}

QList<QByteArray> importUnpackedCommand(const QString &dir)
{
    return {TAVRIN_CLI, "--game", QFile::encodeName(dir + "/by-hand"),
            "import",   "--yes",  QFile::encodeName(dir + "/pack/levels/big.gob")};
}

bool spawn(QList<QByteArray> args)
{
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    // The import prints a line per GOB; the benchmark's own output stays clean.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const bool started = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const QString &fixture()
{
    static QTemporaryDir dir;
    static const bool written = (writeFixture(dir.path()), true);
    (void)written;
    static const QString path = dir.path();
    return path;
}

std::map<std::string, double> seconds;

void BM_Import(benchmark::State &state)
{
    const QString &dir = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        ::sync(); // neither side pays for the other's dirty pages
        state.ResumeTiming();
        if (!spawn(importCommand(dir))) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * GobBytes);
}

void BM_ByHand(benchmark::State &state)
{
    const QString &dir = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        ::sync();
        state.ResumeTiming();
        if (!spawn(unpackCommand(dir)) || !spawn(importUnpackedCommand(dir))) {
            state.SkipWithError("bsdtar (package libarchive-tools) or the import failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * GobBytes);
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->Name("import");
BENCHMARK(BM_ByHand)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->Name("by_hand");

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            seconds[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

QByteArray commandLine(const QList<QByteArray> &args)
{
    QByteArray line;
    for (const QByteArray &arg : args)
        line += (line.isEmpty() ? "" : " ") + arg;
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--fixture") {
        const QString dir = QDir(QFile::decodeName(argv[2])).absolutePath();
        QDir().mkpath(dir);
        writeFixture(dir);
        std::printf("%s\n%s && %s\n", commandLine(importCommand(dir)).constData(),
                    commandLine(unpackCommand(dir)).constData(), commandLine(importUnpackedCommand(dir)).constData());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (seconds["import"] > 0 && seconds["by_hand"] > 0)
        std::printf("import relative to by hand: %.2f times the time (goal <= 1.50)\n",
                    seconds["import"] / seconds["by_hand"]);
    return 0;
}
