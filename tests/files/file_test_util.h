#pragma once
// Helpers for the file service tests: the current folder switched for one
// scope, the error text of a call, and file modes.

#include "platform/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>

namespace jk::test {

class CurrentDir {
public:
    explicit CurrentDir(const QString &folder) : saved_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentDir() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

// The message of the jk::Error the call raises; "<no error>" when it returns.
inline QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const jk::Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

inline void setMode(const QString &path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

inline void setLastWrite(const QString &path, const QDateTime &when)
{
    const struct timespec times[2] = {{time_t(when.toSecsSinceEpoch()), 0}, {time_t(when.toSecsSinceEpoch()), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

inline mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

} // namespace jk::test
