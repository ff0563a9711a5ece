#include "reg_hive.h"

#include <QVarLengthArray>

namespace jk {

QString foldRegName(const QString &name)
{
    // Names are nearly always ASCII, where folding is lowering the letters.
    const char16_t *data = reinterpret_cast<const char16_t *>(name.constData());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (data[i] >= 0x80)
            return name.toCaseFolded();
    }
    QString folded(name.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < name.size(); ++i)
        out[i] = data[i] >= u'A' && data[i] <= u'Z' ? char16_t(data[i] + 32) : data[i];
    return folded;
}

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

namespace {

// FNV-1a over the folded path's code units: the state at each backslash is
// the hash of that ancestor, so one pass hashes a key and all its ancestors.
constexpr size_t HashStart = 14695981039346656037ull;
inline size_t hashStep(size_t h, char16_t c) { return (h ^ c) * 1099511628211ull; }

size_t hashPath(QStringView folded)
{
    size_t h = HashStart;
    for (QChar c : folded)
        h = hashStep(h, c.unicode());
    return h;
}

} // namespace

void RegHive::reserve(qsizetype keys)
{
    keys_.reserve(keys);
    folded_.reserve(keys * 48);
    grow(keys * 2);
}

void RegHive::grow(qsizetype minimum)
{
    // At most half full, so probes stay short.
    qsizetype size = slots_.empty() ? 64 : qsizetype(slots_.size());
    while (size < minimum * 2)
        size *= 2;
    if (size == qsizetype(slots_.size()))
        return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size_t(size), Slot{});
    for (const Slot &slot : old) {
        if (slot.length >= 0) {
            size_t i = slot.hash & (slots_.size() - 1);
            while (slots_[i].length >= 0)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
        }
    }
}

RegHive::Slot *RegHive::find(QStringView folded, size_t hash) const
{
    if (slots_.empty())
        return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = slots_[i];
        if (slot.length < 0)
            return nullptr;
        if (slot.hash == hash && slot.length == folded.size()
            && QStringView(folded_).sliced(slot.from, slot.length) == folded)
            return const_cast<Slot *>(&slot);
    }
}

void RegHive::insert(const Slot &slot)
{
    grow(used_ + 1);
    const size_t mask = slots_.size() - 1;
    size_t i = slot.hash & mask;
    while (slots_[i].length >= 0)
        i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_;
}

bool RegHive::hasKey(const QStringList &segments) const
{
    if (segments.isEmpty())
        return true;
    const QString folded = foldRegName(segments.join(u'\\'));
    return find(folded, hashPath(folded)) != nullptr;
}

const RegKey *RegHive::findKey(const QStringList &segments) const
{
    const QString folded = foldRegName(segments.join(u'\\'));
    const Slot *slot = find(folded, hashPath(folded));
    return slot && slot->key >= 0 ? &keys_[slot->key] : nullptr;
}

RegKey *RegHive::findKey(const QStringList &segments)
{
    const QString folded = foldRegName(segments.join(u'\\'));
    const Slot *slot = find(folded, hashPath(folded));
    return slot && slot->key >= 0 ? &keys_[slot->key] : nullptr;
}

RegKey &RegHive::ensureKey(const QStringList &segments, bool *created)
{
    return ensureKeyPath(segments.join(u'\\'), created);
}

RegKey &RegHive::ensureKeyPath(const QString &path, bool *created)
{
    if (created)
        *created = false;
    const QString folded = foldRegName(path);
    // The hash of each ancestor, at the position of the backslash ending it.
    QVarLengthArray<std::pair<qsizetype, size_t>, 16> ancestors;
    size_t hash = HashStart;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        if (folded[i] == u'\\')
            ancestors.append({i, hash});
        hash = hashStep(hash, folded[i].unicode());
    }
    if (Slot *slot = find(folded, hash)) {
        if (slot->key >= 0)
            return keys_[slot->key];
        // Implied so far: spelled as the deeper key that implied it.
        slot->key = keys_.size();
        keys_.append(RegKey{});
        keys_.last().path = keys_[slot->spelling].path.left(path.size());
        if (created)
            *created = true;
        return keys_.last();
    }

    // The longest ancestor known gives the spelling of the shared part; the
    // ancestors not known yet are implied by this key from now on.
    const qsizetype position = keys_.size();
    qsizetype known = 0;
    qsizetype spelling = -1;
    qsizetype unknownFrom = 0;
    for (qsizetype a = ancestors.size() - 1; a >= 0; --a) {
        if (const Slot *slot = find(QStringView(folded).first(ancestors[a].first), ancestors[a].second)) {
            known = ancestors[a].first;
            spelling = slot->spelling;
            unknownFrom = a + 1;
            break;
        }
    }
    const qsizetype from = folded_.size();
    folded_ += folded;
    for (qsizetype a = unknownFrom; a < ancestors.size(); ++a)
        insert(Slot{ancestors[a].second, from, ancestors[a].first, -1, position});
    insert(Slot{hash, from, folded.size(), position, position});

    keys_.append(RegKey{});
    RegKey &key = keys_.last();
    key.path = known ? keys_[spelling].path.left(known) + path.sliced(known) : path;
    if (created)
        *created = true;
    return key;
}

} // namespace jk
