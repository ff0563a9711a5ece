#pragma once
// The benchmarks' ZIP of an add-on CD: 2,000 files of mixed sizes, 200 MB in
// all, half text and half noise, written once per process with libarchive.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench_zip {

constexpr int FileCount = 2000;
constexpr qint64 TotalBytes = 200LL * 1000 * 1000;

// Sizes from a few hundred bytes to a few megabytes, spread like an add-on
// CD's (many small texts, some big levels), scaled to the total.
inline std::vector<qint64> fileSizes()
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
inline void fillBlock(std::string &block, int file, qint64 offset)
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

inline const BenchArchive &benchArchive()
{
    static const BenchArchive archive;
    return archive;
}

inline void freshFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    // Nothing left to write back: neither side pays for the other's dirty pages.
    ::sync();
}

} // namespace bench_zip
