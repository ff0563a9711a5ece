#pragma once
// Deleting a file the user can still get back.

#include <QString>

namespace jk::files {

// Moves the file to the desktop's trash where there is one; where there is
// none (or it refuses the file) deletes it. Answers whether it went to the
// trash. Raises "Cannot delete file <path>: <reason>" when it is still there.
bool trashOrRemoveFile(const QString &path);

} // namespace jk::files
