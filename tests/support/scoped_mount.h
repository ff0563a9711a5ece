#pragma once
// A file system mounted for one test and taken away with the object: a
// small tmpfs (a full disk, another volume) or a bind mount (one folder seen
// at two places). Mounting needs the right to (CI runs as root): a test
// checks mounted() and skips with failure() otherwise.

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace jk::test {

class ScopedMount {
public:
    enum Kind { Tmpfs, Bind };

    // Tmpfs at `at` with the mount options `source` ("size=64k"); Bind shows
    // the folder `source` at `at`. Both folders must exist.
    ScopedMount(Kind kind, const QString &at, const QString &source = QStringLiteral("size=64k"))
        : kind_(kind), at_(QFile::encodeName(at))
    {
        const QByteArray from = QFile::encodeName(source);
        const int rc = kind == Tmpfs ? ::mount("tmpfs", at_.constData(), "tmpfs", 0, from.constData())
                                     : ::mount(from.constData(), at_.constData(), nullptr, MS_BIND, nullptr);
        if (rc == 0)
            mounted_ = true;
        else
            failure_ = QStringLiteral("cannot mount at %1: %2").arg(at, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ScopedMount(const ScopedMount &) = delete;
    ScopedMount &operator=(const ScopedMount &) = delete;
    ~ScopedMount()
    {
        if (mounted_)
            ::umount2(at_.constData(), MNT_DETACH);
    }

    bool mounted() const { return mounted_; }
    std::string failure() const { return failure_.toStdString(); }
    // Makes the mount read-only; `options` are a tmpfs's.
    bool makeReadOnly(const char *options = "size=64k")
    {
        if (kind_ == Bind)
            return ::mount(nullptr, at_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        return ::mount("tmpfs", at_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, options) == 0;
    }

private:
    Kind kind_;
    QByteArray at_;
    bool mounted_ = false;
    QString failure_;
};

} // namespace jk::test
