#include "reg_hive.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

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

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// The path with each doubled backslash made single.
void appendUndoubled(QByteArray &out, QByteArrayView doubled)
{
    for (qsizetype i = 0; i < doubled.size(); ++i) {
        out += doubled[i];
        if (doubled[i] == '\\')
            ++i;
    }
}

// Where the first `segments` components of a path end: at the backslash
// after them, or at the end. `step` is the width of a separator.
template<typename View>
qsizetype segmentsEnd(View path, qsizetype segments, qsizetype step)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == '\\') {
            if (--segments == 0)
                return i;
            i += step - 1;
        }
    }
    return path.size();
}

// A path whose first `segments` components are spelled as in `spelling`.
QString respelled(const QString &spelling, qsizetype segments, const QString &path)
{
    return spelling.first(segmentsEnd(QStringView(spelling), segments, 1))
        + path.sliced(segmentsEnd(QStringView(path), segments, 1));
}

bool sameSpelling(const QString &a, const QString &b, qsizetype segments)
{
    const qsizetype end = segmentsEnd(QStringView(a), segments, 1);
    return end == segmentsEnd(QStringView(b), segments, 1) && QStringView(a).first(end) == QStringView(b).first(end);
}

// FNV-1a over the folded path's UTF-8 bytes: the state at each backslash is
// the hash of that ancestor, so one pass hashes a key and all its ancestors.
constexpr quint32 HashStart = 2166136261u;
inline quint32 hashStep(quint32 h, char c) { return (h ^ quint8(c)) * 16777619u; }

QByteArray foldedPath(const QString &path) { return foldRegName(path).toUtf8(); }

quint32 hashPath(QByteArrayView folded)
{
    quint32 h = HashStart;
    for (char c : folded)
        h = hashStep(h, c);
    return h;
}

} // namespace

QString RegKey::path() const
{
    switch (pathIn_) {
    case PathIn::Own:
        return path_;
    case PathIn::SourcePlain:
        return QString::fromUtf8(QByteArrayView(source_).sliced(pathFrom_, pathTo_ - pathFrom_));
    case PathIn::SourceDoubled: {
        QByteArray single;
        appendUndoubled(single, QByteArrayView(source_).sliced(pathFrom_, pathTo_ - pathFrom_));
        return QString::fromLatin1(single);
    }
    }
    return path_;
}

void RegKey::appendPath(QByteArray &out) const
{
    const QByteArrayView raw = QByteArrayView(source_).sliced(pathFrom_, pathTo_ - pathFrom_);
    switch (pathIn_) {
    case PathIn::Own: out += path_.toUtf8(); break;
    case PathIn::SourcePlain: out += raw; break;
    case PathIn::SourceDoubled: appendUndoubled(out, raw); break;
    }
}

QList<RegValue> RegKey::values() const
{
    if (!reader_)
        return values_;
    QList<RegValue> values;
    const QByteArrayView source(source_);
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

void RegKey::materialise()
{
    if (!reader_)
        return;
    values_ = values();
    reader_ = nullptr;
    more_.clear();
}

void RegKey::ownPath()
{
    path_ = path();
    pathIn_ = PathIn::Own;
}

void RegKey::setValue(const RegValue &value)
{
    materialise();
    setRegValue(values_, value);
}

std::optional<QByteArrayView> RegKey::sourceLines() const
{
    if (!reader_ || !more_.isEmpty())
        return std::nullopt;
    return QByteArrayView(source_).sliced(from_, to_ - from_);
}

void RegKey::addSourceLines(const QByteArray &source, qsizetype from, qsizetype to, RegValueReader reader)
{
    if (reader_) {
        // Two files' lines cannot mix; a second part of the same text can.
        if (source_.constData() == source.constData() && reader_ == reader) {
            more_.append({from, to});
            return;
        }
        materialise();
    }
    if (!values_.isEmpty()) {
        QList<RegValue> added;
        reader(QByteArrayView(source).sliced(from, to - from), added);
        for (const RegValue &v : added)
            setRegValue(values_, v);
        return;
    }
    if (pathIn_ != PathIn::Own && source_.constData() != source.constData())
        ownPath();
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

void RegHive::reserve(qsizetype keys)
{
    keys_.reserve(keys);
    folded_.reserve(keys * 64);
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

RegHive::Slot *RegHive::find(QByteArrayView folded, quint32 hash) const
{
    if (slots_.empty())
        return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = slots_[i];
        if (slot.length < 0)
            return nullptr;
        if (slot.hash == hash && slot.length == folded.size()
            && std::memcmp(folded_.constData() + slot.from, folded.data(), size_t(folded.size())) == 0)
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
    const QByteArray folded = foldedPath(segments.join(u'\\'));
    return find(folded, hashPath(folded)) != nullptr;
}

const RegKey *RegHive::findKey(const QStringList &segments) const
{
    const QByteArray folded = foldedPath(segments.join(u'\\'));
    const Slot *slot = find(folded, hashPath(folded));
    return slot && slot->key >= 0 ? &keys_[slot->key] : nullptr;
}

RegKey *RegHive::findKey(const QStringList &segments)
{
    const QByteArray folded = foldedPath(segments.join(u'\\'));
    const Slot *slot = find(folded, hashPath(folded));
    return slot && slot->key >= 0 ? &keys_[slot->key] : nullptr;
}

RegKey &RegHive::ensureKey(const QStringList &segments, bool *created)
{
    return ensureKeyPath(segments.join(u'\\'), created);
}

template<typename Spell, typename SameSpelling>
RegKey &RegHive::add(qsizetype from, bool *created, Spell spell, SameSpelling sameSpelling)
{
    if (created)
        *created = false;
    const QByteArrayView folded = QByteArrayView(folded_).sliced(from);
    // The hash of each ancestor, at the position of the backslash ending it.
    QVarLengthArray<std::pair<qint32, quint32>, 16> ancestors;
    quint32 hash = HashStart;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        if (folded[i] == '\\')
            ancestors.append({qint32(i), hash});
        hash = hashStep(hash, folded[i]);
    }
    const qint32 position = qint32(keys_.size());
    // The new key, spelled as its own text says unless a known ancestor
    // (the first `segments` components) is spelled otherwise.
    const auto make = [&](qsizetype spelling, qsizetype segments) {
        keys_.append(RegKey{});
        RegKey &key = keys_.last();
        spell(key);
        if (segments > 0 && !sameSpelling(keys_[spelling], segments)) {
            const QString own = key.path();
            key.path_ = respelled(keys_[spelling].path(), segments, own);
            key.pathIn_ = RegKey::PathIn::Own;
        }
        if (created)
            *created = true;
        return std::ref(key);
    };

    // Keys come in the file's order, so a key mostly shares its first
    // components with the key before: those ancestors and their spelling
    // are known without a look into the table.
    qsizetype common = 0;
    if (lastLength_ >= 0) {
        const qsizetype most = std::min<qsizetype>(lastLength_, folded.size());
        const char *last = folded_.constData() + lastFrom_;
        while (common < most && last[common] == folded[common])
            ++common;
    }
    qsizetype knownLevels = 0;
    while (knownLevels < ancestors.size()
           && (ancestors[knownLevels].first < common
               || (ancestors[knownLevels].first == common && common == lastLength_)))
        ++knownLevels;
    QVarLengthArray<qint32, 16> chain(ancestors.size() + 1, -1);
    for (qsizetype a = 0; a < knownLevels; ++a)
        chain[a] = lastChain_[size_t(a)];
    const auto remember = [&](qsizetype from, qint32 length) {
        lastFrom_ = from;
        lastLength_ = length;
        lastChain_.assign(chain.begin(), chain.end());
    };

    if (Slot *slot = find(folded, hash)) {
        folded_.truncate(from);
        chain.last() = slot->spelling;
        remember(slot->from, slot->length);
        if (slot->key >= 0)
            return keys_[slot->key];
        // Implied so far: spelled as the deeper key that implied it.
        slot->key = position;
        return make(slot->spelling, ancestors.size() + 1);
    }

    // The longest ancestor known gives the spelling of the shared part; the
    // ancestors not known yet are implied by this key from now on.
    qsizetype segments = knownLevels;
    for (qsizetype a = ancestors.size() - 1; a >= knownLevels; --a) {
        if (const Slot *slot = find(folded.first(ancestors[a].first), ancestors[a].second)) {
            segments = a + 1;
            chain[a] = slot->spelling;
            break;
        }
    }
    qsizetype spelling = -1;
    if (segments > 0) {
        spelling = chain[segments - 1];
        if (spelling < 0) {
            // Known to exist, as a deeper ancestor does, but not where it is.
            const auto &[length, ancestorHash] = ancestors[segments - 1];
            spelling = chain[segments - 1] = find(folded.first(length), ancestorHash)->spelling;
        }
    }
    for (qsizetype a = segments; a < ancestors.size(); ++a) {
        insert(Slot{ancestors[a].second, ancestors[a].first, from, -1, position});
        chain[a] = position;
    }
    insert(Slot{hash, qint32(folded.size()), from, position, position});
    chain.last() = position;
    remember(from, qint32(folded.size()));
    return make(spelling, segments);
}

RegKey &RegHive::ensureKeyPath(const QString &path, bool *created)
{
    const qsizetype from = folded_.size();
    folded_ += foldedPath(path);
    return add(
        from, created,
        [&](RegKey &key) {
            key.path_ = path;
            key.pathIn_ = RegKey::PathIn::Own;
        },
        [&](const RegKey &other, qsizetype segments) { return sameSpelling(other.path(), path, segments); });
}

RegKey &RegHive::ensureKeyInSource(const QByteArray &source, qsizetype from, qsizetype to, RegPathForm form)
{
    const QByteArrayView raw = QByteArrayView(source).sliced(from, to - from);
    const qsizetype step = form == RegPathForm::DoubledSlash ? 2 : 1;
    const qsizetype start = folded_.size();
    folded_.resize(start + raw.size());
    char *out = folded_.data() + start;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quint8(c) >= 0x80) {
            // Folding beyond ASCII needs the decoded text.
            folded_.truncate(start);
            return ensureKeyPath(QString::fromUtf8(raw));
        }
        *out++ = lowerAscii(c);
        if (c == '\\')
            i += step - 1;
    }
    folded_.truncate(out - folded_.constData());
    const RegKey::PathIn in = step == 2 ? RegKey::PathIn::SourceDoubled : RegKey::PathIn::SourcePlain;
    return add(
        start, nullptr,
        [&](RegKey &key) {
            key.source_ = source;
            key.pathFrom_ = from;
            key.pathTo_ = to;
            key.pathIn_ = in;
        },
        [&](const RegKey &other, qsizetype segments) {
            if (other.pathIn_ != in)
                return sameSpelling(other.path(), keys_.last().path(), segments);
            const QByteArrayView theirs = QByteArrayView(other.source_).sliced(other.pathFrom_, other.pathTo_ - other.pathFrom_);
            const qsizetype end = segmentsEnd(theirs, segments, step);
            return end == segmentsEnd(raw, segments, step) && theirs.first(end) == raw.first(end);
        });
}

} // namespace jk
