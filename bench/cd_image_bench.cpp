// Listing the largest folder of a 650 MB CD image with velmora-cli, each
// run a whole process started cold, against the same folder unpacked on the
// disk. Goal: the image within 2 times the folder's time. The image holds
// 6,500 GOB files of 100,000 bytes in LEVELS/MULTI and a few other folders;
// its files are zeros and take no disk (the image is written sparse).
//
// JK_CD_IMAGE_DIR=DIR makes the fixture there and keeps it (it is reused
// when present), so the two commands printed at the start can be timed with
// other tools as well.

#include "speed_ratio.h"
#include "whole_process.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// GobCount times GobBytes is 6,500 * 100,000 = 650,000,000, exactly the minimum image size the
// Fixture constructor demands, so lowering either number can make it throw.
constexpr int GobCount = 6500;
constexpr qint64 GobBytes = 100000;
// Must match the folder spelled out in cdFiles, since both benchmark paths are built from it.
constexpr const char *Largest = "LEVELS/MULTI";

struct FileSpec {
    QByteArray path;
    qint64 size;
    // Seconds since 1970, written to the unpacked file and to the image entry alike, so both sides
    // carry the same dates.
    time_t modified;
};

// The CD's files: the large level folder, then skins and tools.
std::vector<FileSpec> cdFiles()
{
    std::vector<FileSpec> files;
    files.push_back({"JEDI.GER", 200, 1000000000});
    files.push_back({"LEVELS/MULTI/MULTI.GER", 500, 1000000000});
    // 7919 shares no factor with 6,500, so the keys visit each number from 0 to 6,499 once and no
    // name repeats: i = 1 gives 1419, i = 2 gives 2838, i = 5 wraps round to 595.
    for (int i = 0; i < GobCount; ++i) {
        // Names spread so that the name order is not the writing order.
        const int key = int((i * 7919LL) % GobCount);
        // Padding to five digits (LEVEL01419.GOB) makes the text order equal the number order; the
        // date grows with the key too, 61 seconds a step.
        files.push_back({"LEVELS/MULTI/LEVEL" + QByteArray::number(key).rightJustified(5, '0') + ".GOB", GobBytes,
                         time_t(1000000000 + key * 61LL)});
    }
    for (int i = 0; i < 200; ++i)
        files.push_back({"SKINS/SKIN" + QByteArray::number(i) + ".ZIP", 40000, time_t(1000000000 + i)});
    for (int i = 0; i < 50; ++i)
        files.push_back({"UTILS/TOOL" + QByteArray::number(i) + ".ZIP", 20000, time_t(1000000000 + i)});
    return files;
}

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what);
}

// Blocks of zeros become holes, so the 650 MB take no disk.
struct SparseOut {
    int fd = -1;
};

// libarchive's write callback: returns the bytes taken, or -1 on failure. A skipped block counts
// as taken in full, and the seek leaves the offset where a write would have.
la_ssize_t writeSparse(struct archive *, void *data, const void *buffer, size_t length)
{
    const int fd = static_cast<SparseOut *>(data)->fd;
    const char *bytes = static_cast<const char *>(buffer);
    bool zeros = true;
    // Stops at the first byte that is not zero; a single one sends the whole block to write.
    for (size_t i = 0; i < length && zeros; ++i)
        zeros = bytes[i] == 0;
    if (zeros)
        return ::lseek(fd, off_t(length), SEEK_CUR) < 0 ? -1 : la_ssize_t(length);
    return ::write(fd, buffer, length);
}

// A seek past the end does not lengthen a file, so an image ending in skipped blocks would be too
// short. Setting the size to the current offset repairs that: 65,536 bytes written and 65,536
// skipped give 131,072.
int closeSparse(struct archive *, void *data)
{
    const int fd = static_cast<SparseOut *>(data)->fd;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    const bool ok = end >= 0 && ::ftruncate(fd, end) == 0;
    // close comes first in the condition so that the descriptor is released even when ftruncate
    // failed.
    return ::close(fd) == 0 && ok ? ARCHIVE_OK : ARCHIVE_FATAL;
}

void writeImage(const QByteArray &image, const std::vector<FileSpec> &files)
{
    std::unique_ptr<struct archive, int (*)(struct archive *)> writer(archive_write_new(), archive_write_free);
    struct archive *a = writer.get();
    SparseOut out{::open(image.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    if (out.fd < 0 || archive_write_set_format_iso9660(a) != ARCHIVE_OK
        || archive_write_set_options(a, "joliet,rockridge") != ARCHIVE_OK
        || archive_write_set_bytes_per_block(a, 1 << 16) != ARCHIVE_OK
        || archive_write_set_bytes_in_last_block(a, 1) != ARCHIVE_OK
        || archive_write_open(a, &out, nullptr, writeSparse, closeSparse) != ARCHIVE_OK)
        fail("cannot write " + image.toStdString());
    const std::vector<char> zeros(size_t(GobBytes), 0);
    for (const FileSpec &file : files) {
        std::unique_ptr<struct archive_entry, void (*)(struct archive_entry *)> entry(archive_entry_new(),
                                                                                      archive_entry_free);
        archive_entry_copy_pathname(entry.get(), file.path.constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0444);
        archive_entry_set_size(entry.get(), file.size);
        archive_entry_set_mtime(entry.get(), file.modified, 0);
        if (archive_write_header(a, entry.get()) != ARCHIVE_OK)
            fail(archive_error_string(a));
        // archive_write_data may take less than it was offered, so the loop counts what it took;
        // zero counts as failure, or the loop would never end.
        for (qint64 left = file.size; left > 0;) {
            const la_ssize_t n = archive_write_data(a, zeros.data(), size_t(std::min<qint64>(left, GobBytes)));
            if (n <= 0)
                fail(archive_error_string(a));
            left -= n;
        }
    }
    // The ISO writer lays out the image when it is closed, so a full disk may show only here.
    if (archive_write_close(a) != ARCHIVE_OK)
        fail(archive_error_string(a));
}

void writeFolder(const QByteArray &folder, const std::vector<FileSpec> &files)
{
    for (const FileSpec &file : files) {
        const QByteArray path = folder + '/' + file.path;
        // Cuts the path at its last slash; for JEDI.GER that leaves the cd folder itself.
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        const timespec times[2] = {{0, UTIME_OMIT}, {file.modified, 0}};
        // The order matters: ftruncate changes the modification time, so futimens has to follow
        // it.
        if (fd < 0 || ::ftruncate(fd, file.size) != 0 || ::futimens(fd, times) != 0)
            fail("cannot make " + path.toStdString());
        ::close(fd);
    }
}

class Fixture {
public:
    Fixture()
    {
        const QByteArray kept = qgetenv("JK_CD_IMAGE_DIR");
        root_ = kept.isEmpty() ? QFile::encodeName(temporary_.path()) : kept;
        if (kept.isEmpty() && !temporary_.isValid())
            fail("no temporary folder");
        QDir().mkpath(QFile::decodeName(root_));
        // The marker is made last, so a run broken off halfway builds everything again. It says
        // nothing about the contents: after changing cdFiles, delete it from a kept folder.
        const QByteArray done = root_ + "/.complete";
        if (!QFile::exists(QFile::decodeName(done))) {
            const std::vector<FileSpec> files = cdFiles();
            writeFolder(root_ + "/cd", files);
            writeImage(root_ + "/ADDONS.iso", files);
            QFile(QFile::decodeName(done)).open(QIODevice::WriteOnly);
        }
        // Checked for a reused image as well as a new one. st_blocks counts units of 512 bytes,
        // whatever the file system's block size.
        struct stat st {};
        if (::stat((root_ + "/ADDONS.iso").constData(), &st) != 0 || st.st_size < 650LL * 1000 * 1000)
            fail("the image is smaller than 650 MB");
        std::printf("image: %lld bytes, %lld of them on disk\n", (long long)st.st_size, (long long)st.st_blocks * 512);
    }
    QByteArray folderPath() const { return root_ + "/cd/" + Largest; }
    // Goes on through the image file as if it were a folder; velmora-cli resolves this path, the
    // system cannot.
    QByteArray imagePath() const { return root_ + "/ADDONS.iso/" + Largest; }

private:
    QTemporaryDir temporary_;
    QByteArray root_;
};

// Built on the first call, which main makes before any benchmark runs, so no timing includes it.
const Fixture &fixture()
{
    static const Fixture made;
    return made;
}

// velmora-cli list PATH, its output thrown away; false when it failed.
bool list(const QByteArray &path)
{
    return bench_process::run({VELMORA_CLI, "list", path});
}

void BM_ListFolder(benchmark::State &state)
{
    const QByteArray path = fixture().folderPath();
    for (auto _ : state)
        if (!list(path))
            state.SkipWithError("velmora-cli list failed on the folder");
}

void BM_ListImage(benchmark::State &state)
{
    const QByteArray path = fixture().imagePath();
    for (auto _ : state)
        if (!list(path))
            state.SkipWithError("velmora-cli list failed on the image");
}

// Real time, because the work happens in a child process that this process's own CPU time would
// miss. main's printRatio call uses the names set here.
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime()->Name("list_folder");
BENCHMARK(BM_ListImage)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime()->Name("list_image");

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The first fixture() call happens inside this printf, so a failed build ends the program with
    // status 1 before anything is timed.
    try {
        std::printf("folder: %s %s\nimage:  %s %s\n", VELMORA_CLI, ("list " + fixture().folderPath()).constData(),
                    VELMORA_CLI, ("list " + fixture().imagePath()).constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The goal below is a ratio of speeds, not times: 20 ms against the folder's 10 ms is 0.5.
    bench_ratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Within 2 times the folder's time.
    bench_ratio::printRatio("list_image", "list_folder", 0.5);
    // The exit status does not depend on whether the goal was met.
    return 0;
}
