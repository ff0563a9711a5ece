#pragma once
// Windows name patterns: '*' fits any run of characters, '?' exactly one,
// letters compare without regard to case, and a trailing ".*" also fits a
// name with no extension (so "*.*" fits every name).

#include <QString>

namespace jk::files {

bool fitsPattern(const QString &name, const QString &pattern);

} // namespace jk::files
