/*
 * Hands QString paths to chmod, utimensat and stat as the bytes QFile::encodeName gives, so they
 * reach the same files as Qt does.
 */
#pragma once
// Helpers for the file service tests: file modes and times.

#include "platform/errors.h"
#include "support/current_folder.h"
#include "support/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace jk::test {

inline void setMode(const QString &path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}

inline void setLastWrite(const QString &path, const QDateTime &when)
{
    // Access and write time are both set, in whole seconds; milliseconds in when are lost.
    const struct timespec times[2] = {{time_t(when.toSecsSinceEpoch()), 0}, {time_t(when.toSecsSinceEpoch()), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

inline mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Includes the file type bits, so callers mask out the bit they need.
    return st.st_mode;
}

} // namespace jk::test
