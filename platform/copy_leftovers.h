#pragma once
// The installer's copy writes a hidden file beside its target, named
// ".~install-<pid>-<8 hex digits>.tmp" after the process that writes it and
// locked while it is written. A copy killed half-way leaves that file for
// ever; the next copy into the folder removes it.

#include <QString>

namespace jk::files {

// A new temporary name of this process for `folder` (which ends in '/').
QString installPartPath(const QString &folder);

// Whether `name` is such a temporary name; `owner` gets its pid.
[[nodiscard]] bool isInstallPartName(const QByteArray &name, qint64 &owner);

// Removes from `folder` the plain files with such a name whose process no
// longer runs and that no one holds locked. Nothing else is touched.
void removeInstallLeftovers(const QString &folder);

// Makes a new temporary file in `folder`, locked while its descriptor is
// open. Answers the descriptor and sets `path`, or answers -1 with errno
// set and `path` empty. The caller removes the folder's leftovers first.
[[nodiscard]] int createInstallPart(const QString &folder, QString &path);

} // namespace jk::files
