#include "patchmgr/core/entry_names.h"

#include "platform/ascii_case.h"
#include "platform/codepage.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace jk::patch {

namespace {

// Letters compare as Qt compares text without regard to case: one UTF-16
// unit at a time, each folded on its own.
char16_t foldedUnit(unsigned char byte)
{
    if (byte < 0x80)
        return asciiLowerUnit(byte);
    return QChar::toCaseFolded(windows1252Unit(byte));
}

constexpr quint64 Ones = 0x0101010101010101ull;
constexpr quint64 HighBits = 0x8080808080808080ull;

// A name is hashed in blocks of 32 bytes, as many as hold its bytes and the
// end after them (so at least one), the bytes past the end taken as zero.
// Each block's four words add the product of their halves, after a key
// that makes neither half zero (caseBlind sets 0x20 in every byte, which
// the keys leave clear); the sum is mixed between blocks and at the end.
constexpr qsizetype Block = 32;
constexpr quint64 WordKeys[] = {0x0c5c470f96121fd2ull, 0x1f0d0f8a5cd78943ull, 0x45dc0a58c9930fc3ull,
                                0x458d40c50c9d1fd5ull};
constexpr quint64 LengthKey = 0x9e3779b97f4a7c15ull;
constexpr quint64 Mixer = 0xbf58476d1ce4e5b9ull;

// The bits in which two bytes that sameEntryName finds equal may differ are
// set, eight bytes at once: 0x20 of an ASCII byte (the letter case), 0x10,
// 0x20 and 0x40 of a higher one (É/é, Š/š, Ÿ/ÿ). A few bytes that are not
// letters meet too ([ and {); the index compares names whose hashes agree,
// so that costs a comparison, never a wrong answer.
quint64 caseBlind(quint64 w)
{
    const quint64 high = w & HighBits;
    return w | (Ones * 0x20) | (high >> 1) | (high >> 3);
}

quint64 wordAt(const char *bytes)
{
    return qFromLittleEndian<quint64>(bytes);
}

quint64 wordProduct(quint64 w, quint64 key)
{
    const quint64 x = caseBlind(w) ^ key;
    return (x & 0xffffffff) * (x >> 32);
}

// 32 bytes from `block`.
quint64 blockSum(const char *block)
{
    quint64 sum = 0;
    for (int k = 0; k < 4; ++k)
        sum += wordProduct(wordAt(block + 8 * k), WordKeys[k]);
    return sum;
}

quint64 mix(quint64 h)
{
    return (h ^ (h >> 29)) * Mixer;
}

quint32 hashBytes(const char *name, qsizetype length)
{
    quint64 h = quint64(length) * LengthKey;
    qsizetype at = 0;
    for (; at + Block <= length; at += Block)
        h = mix(h + blockSum(name + at));
    char last[Block] = {};
    std::memcpy(last, name + at, size_t(length - at));
    return quint32(mix(h + blockSum(last)) >> 32);
}

#ifdef __SSE2__
// A name of fewer than 32 bytes as two vectors, the bytes from its end on
// cleared: hashBytes, two words per step.
quint32 hashShort(__m128i low, __m128i high, qsizetype length)
{
    // caseBlind: 0x20 in every byte, 0x70 in a byte from 0x80 on. Names are
    // nearly always ASCII, which needs the first only.
    const __m128i caseBit = _mm_set1_epi8(0x20);
    low = _mm_or_si128(low, caseBit);
    high = _mm_or_si128(high, caseBit);
    if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0) [[unlikely]] {
        const __m128i zero = _mm_setzero_si128();
        low = _mm_or_si128(low, _mm_and_si128(_mm_cmplt_epi8(low, zero), _mm_set1_epi8(0x50)));
        high = _mm_or_si128(high, _mm_and_si128(_mm_cmplt_epi8(high, zero), _mm_set1_epi8(0x50)));
    }
    const auto products = [](__m128i v, quint64 key0, quint64 key1) {
        v = _mm_xor_si128(v, _mm_set_epi64x(qint64(key1), qint64(key0)));
        return _mm_mul_epu32(v, _mm_srli_epi64(v, 32));
    };
    const __m128i sums =
        _mm_add_epi64(products(low, WordKeys[0], WordKeys[1]), products(high, WordKeys[2], WordKeys[3]));
    const quint64 sum = quint64(_mm_cvtsi128_si64(_mm_add_epi64(sums, _mm_unpackhi_epi64(sums, sums))));
    return quint32(mix(quint64(length) * LengthKey + sum) >> 32);
}
#endif

// How far ahead hashAll asks for the text and the ends, in bytes.
constexpr qsizetype TextAhead = 1536;
constexpr qsizetype EndsAhead = 512;

struct IndexNames {
    const char *first;
    qsizetype count, stride, maxSize;
    qsizetype watchedSize;
    QList<qsizetype> *watched;
};

// Copies the names one after the other to `out` (which has room for
// maxSize + 32 bytes per name), with their ends counted from `endBase`;
// answers how many bytes the names took.
qsizetype packNames(const IndexNames &names, char *const out, quint32 endBase, quint32 *ends)
{
    char *to = out;
    const auto note = [&](qsizetype i, qsizetype length) {
        to += length;
        ends[i] = endBase + quint32(to - out);
        if ((length == 0 || length == names.watchedSize) && names.watched) [[unlikely]]
            names.watched->append(i);
    };
    qsizetype i = 0;
#ifdef __SSE2__
    // Most names are short: two loads find the end and copy the name.
    if (names.maxSize >= Block) {
        const __m128i zero = _mm_setzero_si128();
        for (; i < names.count; ++i) {
            const char *name = names.first + i * names.stride;
            _mm_prefetch(name + 16 * names.stride, _MM_HINT_T0);
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(name));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(name + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to), low);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16), high);
            const quint32 zeros = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero)))
                                  | quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 16;
            qsizetype length = std::countr_zero(zeros);
            if (zeros == 0) {
                length = qsizetype(strnlen(name, size_t(names.maxSize)));
                std::memcpy(to, name, size_t(length));
            }
            note(i, length);
        }
    }
#endif
    for (; i < names.count; ++i) {
        const char *name = names.first + i * names.stride;
        const qsizetype length = qsizetype(strnlen(name, size_t(names.maxSize)));
        std::memcpy(to, name, size_t(length));
        note(i, length);
    }
    return to - out;
}

// Copies `n` bytes to memory long out of the caches without reading it
// first: the lines are written whole, past the caches.
void streamCopy(char *to, const char *from, qsizetype n)
{
#ifdef __SSE2__
    const qsizetype head = qMin(n, qsizetype((16 - (reinterpret_cast<quintptr>(to) & 15)) & 15));
    std::memcpy(to, from, size_t(head));
    qsizetype at = head;
    for (; at + 16 <= n; at += 16)
        _mm_stream_si128(reinterpret_cast<__m128i *>(to + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + at)));
    std::memcpy(to + at, from + at, size_t(n - at));
    _mm_sfence();
#else
    std::memcpy(to, from, size_t(n));
#endif
}

// Room for `size` items: exactly that for a list's first names, half again
// as much past that, so that an index read in many chunks is not copied
// whole for each one.
template <typename List>
void reserveFor(List &list, qsizetype size)
{
    if (size > list.capacity())
        list.reserve(list.isEmpty() ? size : std::max(size, list.capacity() + list.capacity() / 2));
}

} // namespace

EntryNames::EntryNames(const QStringList &names)
{
    for (const QString &name : names)
        append(name);
}

QString EntryNames::at(qsizetype i) const
{
    return fromWindows1252(bytesAt(i));
}

void EntryNames::clear()
{
    text_.clear();
    ends_.clear();
}

void EntryNames::append(const QString &name)
{
    const QByteArray bytes = toWindows1252(name);
    text_.append(bytes);
    ends_.append(quint32(text_.size()));
}

void EntryNames::appendIndexNames(const char *first, qsizetype count, qsizetype stride, qsizetype maxSize,
                                  qsizetype watchedSize, QList<qsizetype> *watched)
{
    // Each name is found and copied in one pass, into a buffer that holds the
    // names one after the other; a copy may run past a name's end, into room
    // the next name takes over. A scan reads archive after archive: one
    // buffer, hot in the caches, serves them all. The list's own memory,
    // the size the names need, is then written in whole lines.
    thread_local std::vector<char> packed;
    thread_local std::vector<quint32> packedEnds;
    packed.resize(size_t(count * maxSize + Block));
    packedEnds.resize(size_t(count));
    const qsizetype oldCount = ends_.size();
    const qsizetype oldSize = text_.size();
    const qsizetype packedSize = packNames({first, count, stride, maxSize, watchedSize, watched}, packed.data(),
                                           quint32(oldSize), packedEnds.data());
    if (watched) {
        for (qsizetype &position : *watched)
            position += oldCount;
    }
    reserveFor(ends_, oldCount + count);
    ends_.append(QList<quint32>::const_iterator(packedEnds.data()),
                 QList<quint32>::const_iterator(packedEnds.data() + count));
    reserveFor(text_, oldSize + packedSize);
    text_.resize(oldSize + packedSize);
    streamCopy(text_.data() + oldSize, packed.data(), packedSize);
}

void EntryNames::hashAll(quint32 *hashes, const EntryNames *next) const
{
    const char *const text = text_.constData();
    qsizetype from = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    // The prefetches below run ahead inside this list only: the next one's
    // start is asked for now, or each list would begin waiting on memory.
    if (next) {
        for (qsizetype at = 0; at < std::min<qsizetype>(next->text_.size(), TextAhead); at += 64)
            _mm_prefetch(next->text_.constData() + at, _MM_HINT_T0);
        for (qsizetype at = 0; at < std::min<qsizetype>(next->ends_.size(), EndsAhead / 4); at += 16)
            _mm_prefetch(reinterpret_cast<const char *>(next->ends_.constData() + at), _MM_HINT_T0);
    }
    // A short name hashes from two loads, the bytes from its end on (the
    // next names) cleared; the loads stay inside the text.
    static constexpr char keep[2 * Block] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The conflict pass hashes list after list, each long gone from the
    // caches: asking for the text and the ends some way ahead keeps the
    // loads from waiting on memory, also where a page begins. A prefetch
    // never faults, so one past the end costs nothing.
    const quintptr textAddress = reinterpret_cast<quintptr>(text);
    const quintptr endsAddress = reinterpret_cast<quintptr>(ends_.constData());
    for (; i < ends_.size() && from + Block <= text_.size(); ++i) {
        _mm_prefetch(reinterpret_cast<const char *>(textAddress + quintptr(from) + TextAhead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(endsAddress + quintptr(i) * sizeof(quint32) + EndsAhead),
                     _MM_HINT_T0);
        const qsizetype end = ends_[i];
        const qsizetype length = end - from;
        const char *name = text + from;
        from = end;
        if (length >= Block) {
            hashes[i] = hashBytes(name, length);
            continue;
        }
        const char *kept = keep + Block - length;
        const __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(name)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept)));
        const __m128i high = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(name + 16)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept + 16)));
        hashes[i] = hashShort(low, high, length);
    }
#endif
    for (; i < ends_.size(); ++i) {
        hashes[i] = hashBytes(text + from, ends_[i] - from);
        from = ends_[i];
    }
}

void EntryNames::removeAt(qsizetype i)
{
    const qsizetype start = i == 0 ? 0 : ends_[i - 1];
    const qsizetype length = ends_[i] - start;
    text_.remove(start, length);
    ends_.removeAt(i);
    for (qsizetype k = i; k < ends_.size(); ++k)
        ends_[k] -= quint32(length);
}

QStringList EntryNames::toStringList() const
{
    QStringList names;
    names.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        names.append(at(i));
    return names;
}

bool sameEntryName(QByteArrayView a, QByteArrayView b)
{
    // Every byte is one unit, so names of different lengths never match.
    if (a.size() != b.size())
        return false;
    // Names that clash are mostly spelled alike, byte for byte.
    if (std::memcmp(a.data(), b.data(), size_t(a.size())) == 0)
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && foldedUnit(x) != foldedUnit(y))
            return false;
    }
    return true;
}

quint32 foldedEntryHash(QByteArrayView name)
{
    return hashBytes(name.data(), name.size());
}

} // namespace jk::patch
