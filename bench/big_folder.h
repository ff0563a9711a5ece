#pragma once
// The benchmarks' large folder: 100,000 sparse files named addonN, with
// sizes and dates spread so that no order follows their creation. The
// caller says which extension the i-th file gets.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace bench_folder {

constexpr int FileCount = 100000;

class BigFolder {
public:
    template <typename Extension>
    explicit BigFolder(Extension extensionOf)
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        const QByteArray root = QFile::encodeName(dir_.path());
        for (int i = 0; i < FileCount; ++i) {
            // Spread the numbers so that neither name nor size nor date
            // follows the creation order.
            const int key = int((i * 7919LL) % FileCount);
            const QByteArray path = root + "/addon" + QByteArray::number(key) + extensionOf(i);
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

} // namespace bench_folder
