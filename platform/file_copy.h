#pragma once
// The copy's core, shared with the move.

#include <QString>

namespace jk::files::detail {

// Copies `source` to the full path `target` through a temporary file beside
// it and answers the bytes copied. With `replace` false an existing target
// is never replaced (the copy fails "Cannot create file"). The copy must
// match the source's size. Raises the copy's errors.
qint64 copyWhole(const QString &source, const QString &target, bool replace);

// Windows refuses to create over a folder or a read-only file, where a
// rename would replace it silently: answers EISDIR or EACCES for those, 0
// when nothing is there or a plain writable file is.
int replaceRefusal(const QString &target);
// The same as an error: raises "Cannot create file <target>: <reason>".
void checkReplaceable(const QString &target);

} // namespace jk::files::detail
