#include "reg_hive.h"

namespace jk {

QString foldRegName(const QString &name) { return name.toCaseFolded(); }

void setRegValue(QList<RegValue> &values, const RegValue &value)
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

QList<RegValue> RegKey::values() const
{
    if (!reader_)
        return values_;
    QList<RegValue> values;
    const QStringView source(source_);
    reader_(source.sliced(from_, to_ - from_), values);
    for (const auto &[from, to] : more_)
        reader_(source.sliced(from, to - from), values);
    return values;
}

std::optional<RegValue> RegKey::value(const QString &name) const
{
    const QString folded = foldRegName(name);
    for (const RegValue &v : values()) {
        if (foldRegName(v.name) == folded)
            return v;
    }
    return std::nullopt;
}

void RegKey::setValue(const RegValue &value)
{
    if (reader_) {
        values_ = values();
        reader_ = nullptr;
        source_.clear();
        more_.clear();
    }
    setRegValue(values_, value);
}

std::optional<QStringView> RegKey::sourceLines() const
{
    if (!reader_ || !more_.isEmpty())
        return std::nullopt;
    return QStringView(source_).sliced(from_, to_ - from_);
}

void RegKey::addSourceLines(const QString &source, qsizetype from, qsizetype to, RegValueReader reader)
{
    if (reader_) {
        // Two files' lines cannot mix; a second part of the same text can.
        if (source_.constData() == source.constData() && reader_ == reader) {
            more_.append({from, to});
            return;
        }
        values_ = values();
        reader_ = nullptr;
        source_.clear();
        more_.clear();
    }
    if (!values_.isEmpty()) {
        QList<RegValue> added;
        reader(QStringView(source).sliced(from, to - from), added);
        for (const RegValue &v : added)
            setRegValue(values_, v);
        return;
    }
    source_ = source;
    from_ = from;
    to_ = to;
    reader_ = reader;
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

bool RegHive::hasKey(const QStringList &segments) const
{
    return segments.isEmpty() || index_.find(foldRegName(segments.join(u'\\'))) != index_.end();
}

const RegKey *RegHive::findKey(const QStringList &segments) const
{
    const auto it = index_.find(foldRegName(segments.join(u'\\')));
    return it == index_.end() || it->second.key < 0 ? nullptr : &keys_[it->second.key];
}

RegKey *RegHive::findKey(const QStringList &segments)
{
    const auto it = index_.find(foldRegName(segments.join(u'\\')));
    return it == index_.end() || it->second.key < 0 ? nullptr : &keys_[it->second.key];
}

RegKey &RegHive::ensureKey(const QStringList &segments, bool *created)
{
    return ensureKeyPath(segments.join(u'\\'), created);
}

RegKey &RegHive::ensureKeyPath(const QString &path, bool *created)
{
    if (created)
        *created = false;
    QString folded = foldRegName(path);
    const auto found = index_.find(folded);
    if (found != index_.end() && found->second.key >= 0)
        return keys_[found->second.key];

    const qsizetype position = keys_.size();
    RegKey key;
    if (found != index_.end()) {
        // Implied so far: spelled as the deeper key that implied it.
        key.path = keys_[found->second.spelling].path.left(path.size());
        found->second.key = position;
    } else {
        // The longest ancestor known gives the spelling of the shared part;
        // the ancestors not known yet are implied by this key from now on.
        qsizetype known = 0;
        qsizetype spelling = -1;
        QList<qsizetype> unknown{folded.size()};
        for (qsizetype cut = folded.lastIndexOf(u'\\'); cut > 0; cut = folded.lastIndexOf(u'\\', cut - 1)) {
            const auto ancestor = index_.find(QStringView(folded).first(cut));
            if (ancestor != index_.end()) {
                known = cut;
                spelling = ancestor->second.spelling;
                break;
            }
            unknown.append(cut);
        }
        key.path = known ? keys_[spelling].path.left(known) + path.sliced(known) : path;
        for (qsizetype i = unknown.size() - 1; i > 0; --i)
            index_.emplace(folded.left(unknown[i]), Entry{-1, position});
        index_.emplace(std::move(folded), Entry{position, position});
    }
    keys_.append(std::move(key));
    if (created)
        *created = true;
    return keys_.last();
}

} // namespace jk
