// A 100 MB GOB imported straight from a downloaded ZIP, as whole processes:
//   import    tavrin-cli import --yes pack.zip
//   by hand   bsdtar -xf pack.zip, then tavrin-cli import --yes of the GOB it unpacked
// Goal: the import within 1.5 times the time of the two by hand (a speed
// ratio of at least 0.67), printed at the end.
//   bench_archive_import --fixture DIR   writes the ZIP and two game folders
//                                        into DIR and prints the two command
//                                        lines, for timing them elsewhere

#include "bench_zip_archive.h"
#include "patchmgr/core/gob_writer.h"
#include "speed_ratio.h"
#include "whole_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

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

const QString &fixture()
{
    static QTemporaryDir dir;
    static const bool written = (writeFixture(dir.path()), true);
    (void)written;
    static const QString path = dir.path();
    return path;
}

void BM_Import(benchmark::State &state)
{
    const QString &dir = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        ::sync(); // neither side pays for the other's dirty pages
        state.ResumeTiming();
        if (!bench_process::run(importCommand(dir))) {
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
        if (!bench_process::run(unpackCommand(dir)) || !bench_process::run(importUnpackedCommand(dir))) {
            state.SkipWithError("bsdtar (package libarchive-tools) or the import failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * GobBytes);
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->Name("import");
BENCHMARK(BM_ByHand)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->Name("by_hand");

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
    bench_ratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Within 1.5 times the time is at least 1/1.5 of the speed.
    bench_ratio::printRatio("import", "by_hand", 1 / 1.5);
    return 0;
}
