#include "reg_hive.h"

namespace jk {

QString foldRegName(const QString &name) { return name.toCaseFolded(); }

const RegValue *RegKey::value(const QString &name) const
{
    const QString folded = foldRegName(name);
    for (const RegValue &v : values) {
        if (foldRegName(v.name) == folded)
            return &v;
    }
    return nullptr;
}

void RegKey::setValue(const RegValue &value)
{
    const QString folded = foldRegName(value.name);
    for (RegValue &v : values) {
        if (foldRegName(v.name) == folded) {
            const QString keptName = v.name;
            v = value;
            v.name = keptName;
            return;
        }
    }
    values.append(value);
}

std::optional<QStringList> splitKeyPath(const QString &path)
{
    QString rest = path;
    if (rest.startsWith(u'\\'))
        rest.remove(0, 1);
    if (rest.endsWith(u'\\'))
        rest.chop(1);
    if (rest.isEmpty())
        return QStringList{};
    const QStringList segments = rest.split(u'\\');
    for (const QString &s : segments) {
        if (s.isEmpty() || s.contains(u'\n') || s.contains(u'\r'))
            return std::nullopt;
    }
    return segments;
}

namespace {

QString foldedPath(const QStringList &segments) { return foldRegName(segments.join(u'\\')); }

// How many leading segments two folded paths share.
qsizetype sharedSegments(const QStringList &a, const QStringList &b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

} // namespace

bool RegHive::hasKey(const QStringList &segments) const
{
    if (segments.isEmpty() || findKey(segments))
        return true;
    const QString prefix = foldedPath(segments) + u'\\';
    for (auto it = index_.cbegin(); it != index_.cend(); ++it) {
        if (it.key().startsWith(prefix))
            return true;
    }
    return false;
}

const RegKey *RegHive::findKey(const QStringList &segments) const
{
    const auto it = index_.constFind(foldedPath(segments));
    return it == index_.cend() ? nullptr : &keys_[*it];
}

RegKey *RegHive::findKey(const QStringList &segments)
{
    const auto it = index_.constFind(foldedPath(segments));
    return it == index_.cend() ? nullptr : &keys_[*it];
}

RegKey &RegHive::ensureKey(const QStringList &segments, bool *created)
{
    if (created)
        *created = false;
    if (RegKey *key = findKey(segments))
        return *key;

    QStringList spelled = segments;
    const QStringList folded = foldedPath(segments).split(u'\\');
    qsizetype best = 0;
    for (const RegKey &key : keys_) {
        if (key.path.isEmpty())
            continue;
        const QStringList other = key.path.split(u'\\');
        const qsizetype n = sharedSegments(folded, foldedPath(other).split(u'\\'));
        if (n > best) {
            best = n;
            for (qsizetype i = 0; i < n; ++i)
                spelled[i] = other[i];
        }
    }
    if (segments.isEmpty())
        spelled.clear();

    index_.insert(foldedPath(segments), keys_.size());
    keys_.append(RegKey{spelled.join(u'\\'), {}});
    if (created)
        *created = true;
    return keys_.last();
}

} // namespace jk
