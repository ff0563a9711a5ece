// The hive: its keys in one list behind a hash table of their folded paths,
// read from the hive's text in place and reusing a large hive's memory.

#include "reg_hive.h"

#include "ascii_case.h"
#include "codepage.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace jk {

namespace {

// Where the first `segments` components of a path end: at the backslash
// after them, or at the end. `step` is the width of a separator.
template <typename View>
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

// memchr, also for an empty range (whose pointer may be null).
const char *findByte(const char *p, const char *end, char c)
{
    return p == end ? nullptr : static_cast<const char *>(std::memchr(p, c, size_t(end - p)));
}

// The hash of a folded path goes on segment by segment, so the hash of each
// ancestor is a step on the way to its keys' hash.
constexpr quint32 HashStart = 2166136261u;
constexpr quint64 K = 0x9e3779b97f4a7c15ull;

inline quint32 hashSegment(quint32 before, const char *p, qsizetype n)
{
    quint64 h = (quint64(before) << 32 | quint64(quint32(n))) * K;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * K;
        h ^= h >> 32;
    }
    if (n > 0) {
        quint64 w = 0;
        std::memcpy(&w, p, size_t(n));
        h = (h ^ w) * K;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return quint32(h >> 32);
}

// The table position: FNV's low bits alone cluster for names that differ
// only in their last characters.
inline size_t spread(quint32 h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

QByteArray foldedPath(const QString &path)
{
    return foldRegName(path).toUtf8();
}

quint32 hashPath(QByteArrayView folded)
{
    quint32 h = HashStart;
    const char *p = folded.data();
    const char *end = p + folded.size();
    for (;;) {
        const char *cut = findByte(p, end, '\\');
        h = hashSegment(h, p, (cut ? cut : end) - p);
        if (!cut)
            return h;
        p = cut + 1;
    }
}

} // namespace

// The memory of one large hive gone, for the next one read.
struct RegHive::Spare {
    QByteArray text;
    QList<RegKey> keys;
    QByteArray folded;
    std::vector<Entry> entries;
    std::vector<quint64> table;
};

namespace {
constexpr qsizetype SpareFrom = 1024; // keys; smaller hives cost little anyway
std::mutex spareMutex;
} // namespace

std::optional<RegHive::Spare> &RegHive::spareHive()
{
    static std::optional<RegHive::Spare> spare;
    return spare;
}

RegHive::~RegHive()
{
    giveSpare();
}

void RegHive::giveSpare()
{
    if (keys_.capacity() < SpareFrom || !keys_.isDetached())
        return;
    keys_.clear(); // drops the keys' hold on the text
    entries_.clear();
    Spare spare;
    spare.keys = std::move(keys_);
    spare.entries = std::move(entries_);
    spare.table = std::move(table_);
    if (folded_.isDetached()) {
        folded_.resize(0);
        spare.folded = std::move(folded_);
    }
    if (text_.isDetached()) {
        text_.resize(0);
        spare.text = std::move(text_);
    }
    const std::lock_guard lock(spareMutex);
    if (!spareHive() || spareHive()->keys.capacity() <= spare.keys.capacity())
        spareHive() = std::move(spare);
}

void RegHive::takeSpare()
{
    std::optional<Spare> spare;
    {
        const std::lock_guard lock(spareMutex);
        if (!spareHive())
            return;
        spare.swap(spareHive());
        // The text went its own way already, or goes back.
        spareHive() = Spare{};
        spareHive()->text = std::move(spare->text);
    }
    keys_ = std::move(spare->keys);
    entries_ = std::move(spare->entries);
    if (!spare->folded.isNull())
        folded_ = std::move(spare->folded);
    // The old table's pages, cleared, at the largest size they hold.
    size_t size = 64;
    while (size * 2 <= spare->table.capacity())
        size *= 2;
    if (spare->table.capacity() >= size && size > 64) {
        table_ = std::move(spare->table);
        table_.assign(size, 0);
    }
}

QByteArray RegHive::takeSpareText()
{
    const std::lock_guard lock(spareMutex);
    if (!spareHive())
        return {};
    QByteArray text = std::move(spareHive()->text);
    if (spareHive()->keys.capacity() == 0)
        spareHive().reset();
    return text;
}

void RegHive::reserve(qsizetype keys)
{
    if (keys >= SpareFrom && keys_.isEmpty() && entries_.empty())
        takeSpare();
    // The table grows with what is found; reserving the rest costs nothing
    // until it is used.
    keys_.reserve(keys);
    entries_.reserve(size_t(keys) * 2);
}

void RegHive::grow(qsizetype minimum)
{
    // At most half full, so probes stay short.
    qsizetype size = table_.empty() ? 64 : qsizetype(table_.size());
    while (size < minimum * 2)
        size *= 2;
    if (size == qsizetype(table_.size()))
        return;
    std::vector<quint64> old = std::move(table_);
    table_.assign(size_t(size), 0);
    const size_t mask = table_.size() - 1;
    for (quint64 slot : old) {
        if (slot) {
            size_t i = spread(quint32(slot >> 32)) & mask;
            while (table_[i])
                i = (i + 1) & mask;
            table_[i] = slot;
        }
    }
}

RegHive::Entry *RegHive::find(QByteArrayView folded, quint32 hash) const
{
    if (table_.empty())
        return nullptr;
    const size_t mask = table_.size() - 1;
    for (size_t i = spread(hash) & mask;; i = (i + 1) & mask) {
        const quint64 slot = table_[i];
        if (!slot)
            return nullptr;
        if (quint32(slot >> 32) != hash)
            continue;
        const Entry &entry = entries_[size_t(quint32(slot) - 1)];
        if (entry.length == folded.size()
            && (folded.isEmpty()
                || std::memcmp(folded_.constData() + entry.from, folded.data(), size_t(folded.size())) == 0))
            return const_cast<Entry *>(&entry);
    }
}

void RegHive::insert(quint32 hash, const Entry &entry)
{
    entries_.push_back(entry);
    if (qsizetype(entries_.size()) * 2 > qsizetype(table_.size()))
        grow(qsizetype(entries_.size()));
    const size_t mask = table_.size() - 1;
    size_t i = spread(hash) & mask;
    while (table_[i])
        i = (i + 1) & mask;
    table_[i] = quint64(hash) << 32 | quint64(entries_.size());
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
    const Entry *slot = find(folded, hashPath(folded));
    return slot && slot->key >= 0 ? &keys_[slot->key] : nullptr;
}

RegKey *RegHive::findKey(const QStringList &segments)
{
    const QByteArray folded = foldedPath(segments.join(u'\\'));
    const Entry *slot = find(folded, hashPath(folded));
    return slot && slot->key >= 0 ? &keys_[slot->key] : nullptr;
}

RegKey &RegHive::ensureKey(const QStringList &segments, bool *created)
{
    return ensureKeyPath(segments.join(u'\\'), created);
}

template <typename Spell, typename SameSpelling>
RegKey &RegHive::add(qsizetype from, bool *created, Spell spell, SameSpelling sameSpelling)
{
    if (created)
        *created = false;
    const QByteArrayView folded = QByteArrayView(folded_).sliced(from);
    // Where each ancestor's path ends: at a backslash, sixteen bytes looked
    // at in one step.
    QVarLengthArray<qint32, 16> ends;
    qsizetype scanned = 0;
#ifdef __SSE2__
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; scanned + 16 <= folded.size(); scanned += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(folded.data() + scanned));
        for (quint32 found = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash))); found; found &= found - 1)
            ends.append(qint32(scanned + std::countr_zero(found)));
    }
#endif
    for (; scanned < folded.size(); ++scanned)
        if (folded[scanned] == '\\')
            ends.append(qint32(scanned));
    const qsizetype levels = ends.size() + 1; // the ancestors and the key itself

    // Keys come in the file's order, so a key mostly shares its first
    // components with the key before: those ancestors, their hash and
    // their spelling are known without a look into the table.
    qsizetype common = 0;
    if (lastLength_ >= 0) {
        const qsizetype most = std::min<qsizetype>(lastLength_, folded.size());
        const char *last = folded_.constData() + lastFrom_;
        while (common + 8 <= most) {
            quint64 x, y;
            std::memcpy(&x, last + common, 8);
            std::memcpy(&y, folded.data() + common, 8);
            if (x != y)
                break;
            common += 8;
        }
        while (common < most && last[common] == folded[common])
            ++common;
    }
    qsizetype knownLevels = 0;
    while (knownLevels < ends.size()
           && (ends[knownLevels] < common || (ends[knownLevels] == common && common == lastLength_)))
        ++knownLevels;
    QVarLengthArray<Level, 16> chain(levels);
    quint32 hash = HashStart;
    qsizetype at = 0;
    for (qsizetype a = 0; a < knownLevels; ++a)
        chain[a] = lastChain_[size_t(a)];
    if (knownLevels > 0) {
        hash = chain[knownLevels - 1].hash;
        at = ends[knownLevels - 1] + 1;
    }
    for (qsizetype a = knownLevels; a < levels; ++a) {
        const qsizetype end = a < ends.size() ? ends[a] : folded.size();
        hash = hashSegment(hash, folded.data() + at, end - at);
        chain[a] = Level{-1, hash};
        at = end + 1;
    }
    hash = chain[levels - 1].hash;

    const qint32 position = qint32(keys_.size());
    // The new key, spelled as its own text says unless a known ancestor
    // (the first `segments` components) is spelled otherwise.
    const auto make = [&](qsizetype spelling, qsizetype segments) {
        keys_.append(RegKey{});
        RegKey &key = keys_.last();
        spell(key);
        if (segments > 0
            && !sameSpelling(keys_[spelling], segments, segments < levels ? ends[segments - 1] : folded.size())) {
            const QString own = key.path();
            key.setOwnPath(respelled(keys_[spelling].path(), segments, own));
        }
        if (created)
            *created = true;
        return std::ref(key);
    };
    const auto remember = [&](qsizetype from, qint32 length) {
        lastFrom_ = from;
        lastLength_ = length;
        lastChain_.assign(chain.begin(), chain.end());
    };

    if (Entry *slot = find(folded, hash)) {
        folded_.truncate(from);
        chain[levels - 1].spelling = slot->spelling;
        remember(slot->from, slot->length);
        if (slot->key >= 0)
            return keys_[slot->key];
        // Implied so far: spelled as the deeper key that implied it.
        slot->key = position;
        return make(slot->spelling, levels);
    }

    // The longest ancestor known gives the spelling of the shared part; the
    // ancestors not known yet are implied by this key from now on.
    qsizetype segments = knownLevels;
    for (qsizetype a = ends.size() - 1; a >= knownLevels; --a) {
        if (const Entry *slot = find(folded.first(ends[a]), chain[a].hash)) {
            segments = a + 1;
            chain[a].spelling = slot->spelling;
            break;
        }
    }
    qsizetype spelling = -1;
    if (segments > 0) {
        spelling = chain[segments - 1].spelling;
        if (spelling < 0) {
            // Known to exist, as a deeper ancestor does, but not where it is.
            const qsizetype a = segments - 1;
            spelling = chain[a].spelling = find(folded.first(ends[a]), chain[a].hash)->spelling;
        }
    }
    for (qsizetype a = segments; a < ends.size(); ++a) {
        insert(chain[a].hash, Entry{from, ends[a], -1, position});
        chain[a].spelling = position;
    }
    insert(hash, Entry{from, qint32(folded.size()), position, position});
    chain[levels - 1].spelling = position;
    remember(from, qint32(folded.size()));
    return make(spelling, segments);
}

RegKey &RegHive::ensureKeyPath(const QString &path, bool *created)
{
    const QByteArray folded = foldedPath(path);
    // A key that exists leaves the index as it is, so a copied hive shares it.
    if (const Entry *entry = find(folded, hashPath(folded)); entry && entry->key >= 0) {
        if (created)
            *created = false;
        return keys_[entry->key];
    }
    const qsizetype from = folded_.size();
    folded_ += folded;
    return add(
        from, created, [&](RegKey &key) { key.setOwnPath(path); },
        [&](const RegKey &other, qsizetype segments, qsizetype) { return sameSpelling(other.path(), path, segments); });
}

RegKey &RegHive::ensureKeyInSource(const QByteArray &source, qsizetype from, qsizetype to, RegPathForm form)
{
    if (text_.constData() != source.constData())
        text_ = source;
    const QByteArrayView raw = QByteArrayView(source).sliced(from, to - from);
    const qsizetype step = form == RegPathForm::DoubledSlash ? 2 : 1;
    const qsizetype start = folded_.size();
    folded_.resize(start + raw.size());
    char *out = folded_.data() + start;
    bool high = false;
    if (step == 1) {
        high = asciiLowerBytes(raw.data(), out, raw.size());
        out += raw.size();
    } else {
        // Runs between doubled backslashes, each backslash made single.
        const char *p = raw.data();
        const char *end = p + raw.size();
        for (;;) {
            const char *cut = findByte(p, end, '\\');
            const qsizetype run = (cut ? cut : end) - p;
            high |= asciiLowerBytes(p, out, run);
            out += run;
            if (!cut)
                break;
            *out++ = '\\';
            p = cut + 2;
        }
    }
    if (high) {
        // Folding beyond ASCII needs the decoded text.
        folded_.truncate(start);
        return ensureKeyPath(fromUtf8Piece(raw));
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
        [&](const RegKey &other, qsizetype segments, qsizetype prefix) {
            if (other.pathIn_ != in)
                return sameSpelling(other.path(), keys_.last().path(), segments);
            const QByteArrayView theirs =
                QByteArrayView(other.source_).sliced(other.pathFrom_, other.pathTo_ - other.pathFrom_);
            // Folded alike, plain ASCII paths have their components in the
            // same places: the folded prefix is the stretch to compare.
            if (step == 1)
                return theirs.size() >= prefix && std::memcmp(theirs.data(), raw.data(), size_t(prefix)) == 0;
            const qsizetype end = segmentsEnd(theirs, segments, step);
            return end == segmentsEnd(raw, segments, step) && theirs.first(end) == raw.first(end);
        });
}

} // namespace jk
