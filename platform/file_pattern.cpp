#include "file_pattern.h"

#include <QList>

namespace jk::files {

namespace {

QList<uint> folded(const QString &text)
{
    QList<uint> out = text.toUcs4();
    for (uint &c : out)
        c = QChar::toCaseFolded(char32_t(c));
    return out;
}

// Greedy match that backs up to the last '*' on a mismatch: linear in
// practice, never exponential.
bool wildMatch(const QList<uint> &name, const QList<uint> &pattern)
{
    qsizetype i = 0, j = 0, star = -1, resume = 0;
    while (i < name.size()) {
        if (j < pattern.size() && (pattern[j] == uint('?') || pattern[j] == name[i])) {
            ++i;
            ++j;
        } else if (j < pattern.size() && pattern[j] == uint('*')) {
            star = j++;
            resume = i;
        } else if (star >= 0) {
            j = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    while (j < pattern.size() && pattern[j] == uint('*'))
        ++j;
    return j == pattern.size();
}

} // namespace

bool fitsPattern(const QString &name, const QString &pattern)
{
    if (pattern.isEmpty())
        return false;
    const QList<uint> n = folded(name);
    const QList<uint> p = folded(pattern);
    if (wildMatch(n, p))
        return true;
    // Windows lets "x.*" stand for "x" with any extension or none.
    return pattern.endsWith(QLatin1String(".*")) && wildMatch(n, p.mid(0, p.size() - 2));
}

} // namespace jk::files
