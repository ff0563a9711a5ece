#include "patchmgr/core/patch.h"

#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file_reader.h"
#include "platform/files.h"

#include <QCollator>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace jk::patch {

namespace {

constexpr qint64 CountOffset = 12;
constexpr qint64 IndexOffset = 16;
constexpr qint64 EntrySize = 136;
constexpr qint64 NameSize = 128;

// Thrown inside the reader, turned into the user's message with the path.
struct Damaged {};

qint32 int32At(const char *bytes)
{
    return qFromLittleEndian<qint32>(bytes);
}

// Only A..Z fold: a name with other letters is never the description.
bool isInfoName(QByteArrayView name)
{
    return asciiEqualNoCase(name, "patchinfo.txt");
}

// The length of "patchinfo.txt": only names of it need a closer look.
constexpr qsizetype InfoNameSize = 13;

// Lines end at CR LF, a lone CR or a lone LF; a break at the very end adds no line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    lines.reserve(4); // a description holds a handful of lines
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void checkBounds(const char *entry, qint64 fileSize)
{
    const qint64 position = int32At(entry);
    const qint64 length = int32At(entry + 4);
    if (position < 0 || length < 0 || position + length > fileSize)
        throw Damaged{};
}

// No real description comes near this; a larger one is a damaged archive,
// not a reason to read gigabytes.
constexpr qint64 MaxInfoSize = 1 << 20;

// The bytes of the file an index read has already brought in: a
// description lying within them needs no read of its own.
struct ReadBytes {
    qint64 position = 0;
    QByteArrayView bytes;
    bool holds(qint64 from, qint64 length) const
    {
        return from >= position && from + length <= position + bytes.size();
    }
};

QStringList readProperties(const files::FileReader &file, const char *entry, qint64 fileSize, const ReadBytes &read)
{
    checkBounds(entry, fileSize);
    const qint64 position = int32At(entry), length = int32At(entry + 4);
    if (length > MaxInfoSize)
        throw Damaged{};
    QByteArrayView text;
    // Archive after archive, one buffer serves the descriptions.
    thread_local QByteArray bytes;
    if (read.holds(position, length)) {
        text = read.bytes.sliced(position - read.position, length);
    } else {
        bytes.resize(length);
        if (!file.readAt(position, bytes.data(), bytes.size()))
            throw Damaged{};
        text = bytes;
    }
    return splitLines(fromWindows1252(text.first(qstrnlen(text.data(), text.size()))));
}

void sortLines(QStringList &lines)
{
    // Opening a collator is costly next to sorting a handful of lines.
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const auto less = [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; };
    // A description holds a handful of lines: inserting each after the
    // lines not greater keeps equal ones in order without a merge buffer.
    if (lines.size() > 16) {
        std::stable_sort(lines.begin(), lines.end(), less);
        return;
    }
    for (auto next = lines.begin(); next != lines.end(); ++next)
        std::rotate(std::upper_bound(lines.begin(), next, *next, less), next, next + 1);
}

QString keyLine(QStringView key, QStringView value)
{
    QString line;
    line.reserve(key.size() + 1 + value.size());
    line += key;
    line += u'=';
    line += value;
    return line;
}

} // namespace

QString LosslessCaption(const TPatch &patch)
{
    // A caption from the file name is the name short of its ".gob", or the
    // whole name for an archive that could not be read.
    const QString fileName = patch.Value(QStringLiteral("File Name"));
    for (const QString &source : {fileName.first(qMax<qsizetype>(0, fileName.size() - 4)), fileName})
        if (source != patch.Name && files::displayName(source) == patch.Name)
            return source;
    return patch.Name;
}

bool lineHasKey(const QString &line, const QString &key)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0;
}

QString TPatch::Value(const QString &key) const
{
    for (const QString &line : Properties)
        if (lineHasKey(line, key))
            return line.mid(line.indexOf(u'=') + 1);
    return {};
}

bool TPatch::HasKey(const QString &key) const
{
    return std::any_of(Properties.cbegin(), Properties.cend(),
                       [&](const QString &line) { return lineHasKey(line, key); });
}

void TPatch::SetValue(const QString &key, const QString &value)
{
    for (QString &line : Properties) {
        if (lineHasKey(line, key)) {
            line = keyLine(key, value);
            return;
        }
    }
    Properties.append(keyLine(key, value));
}

namespace {

// The archive's entry names, patchinfo.txt left out; with `properties`
// given, the lines of the last patchinfo.txt too. Every count, position and
// length is checked against the file's size before it is used, so a damaged
// index cannot loop, over-read or over-allocate.
EntryNames readIndex(const QString &path, QStringList *properties, bool &haveInfo)
{
    const files::FileReader file(path);
    if (file.notRegular())
        throw Error(QStringLiteral("Cannot open file %1: not a regular file").arg(path));
    if (!file.isOpen())
        throw Error(QStringLiteral("Cannot open file %1").arg(path));

    EntryNames files;
    haveInfo = false;
    try {
        const qint64 size = file.size();
        char header[IndexOffset];
        if (size < IndexOffset || !file.readAt(0, header, IndexOffset))
            throw Damaged{};
        const qint64 count = int32At(header + CountOffset);
        if (count < 0 || count > (size - IndexOffset) / EntrySize || count * NameSize > EntryNames::MaxText)
            throw Damaged{};
        // The index is read in bounded chunks, so memory follows the names
        // kept, never the count an archive claims. A scan reads archive after
        // archive: one buffer serves them all. Each read runs on to the end
        // of its last page, which costs next to nothing: a description
        // stored right after the index then needs no read of its own.
        constexpr qint64 ChunkEntries = 4096;
        constexpr qint64 Page = 4096;
        thread_local QByteArray chunk;
        ReadBytes read{IndexOffset, {}};
        struct InfoEntry {
            qsizetype index;
            char header[8];
        };
        QVarLengthArray<InfoEntry, 2> infoEntries;
        thread_local QList<qsizetype> watched; // empty names and those as long as "patchinfo.txt"
        for (qint64 first = 0; first < count; first += ChunkEntries) {
            const qint64 n = qMin(ChunkEntries, count - first);
            const qint64 from = IndexOffset + first * EntrySize;
            const qint64 to = qMin(size, (from + n * EntrySize + Page - 1) / Page * Page);
            chunk.resize(to - from);
            if (!file.readAt(from, chunk.data(), chunk.size()))
                throw Damaged{};
            read = {from, chunk};
            const qsizetype before = files.size();
            watched.clear();
            files.appendIndexNames(chunk.constData() + 8, n, EntrySize, NameSize, InfoNameSize, &watched);
            for (const qsizetype i : std::as_const(watched)) {
                // Every entry has a name; an index of empty ones (a sparse
                // file claiming millions of entries) is damage, found early.
                if (files.sizeAt(i) == 0)
                    throw Damaged{};
                if (!isInfoName(files.bytesAt(i)))
                    continue;
                InfoEntry info{i, {}};
                std::memcpy(info.header, chunk.constData() + (i - before) * EntrySize, 8);
                infoEntries.append(info);
            }
        }
        // The description entries leave the list; when there are several, the
        // last one is the description, but each must lie inside the file.
        for (qsizetype k = infoEntries.size() - 1; k >= 0; --k) {
            const InfoEntry &info = infoEntries[k];
            if (haveInfo || !properties) {
                checkBounds(info.header, size);
            } else {
                *properties = readProperties(file, info.header, size, read);
            }
            haveInfo = true;
            files.removeAt(info.index);
        }
    } catch (const Damaged &) {
        throw Error(QStringLiteral("Cannot read file %1: the archive is damaged").arg(path));
    }
    return files;
}

} // namespace

void TPatch::LoadFromFile(const QString &path)
{
    QStringList properties;
    bool haveInfo = false;
    EntryNames files = readIndex(path, &properties, haveInfo);

    Files = std::move(files);
    if (haveInfo)
        Properties = std::move(properties);
    // One walk over the lines finds what the record needs of them: the first
    // empty line, and the first line of each key it reads or sets.
    constexpr QStringView nameKey = u"Name", typeKey = u"Type", fileKey = u"File Name";
    qsizetype empty = -1, nameLine = -1, typeLine = -1, fileLine = -1;
    for (qsizetype i = 0; i < Properties.size(); ++i) {
        const QStringView line = Properties.at(i);
        if (line.isEmpty()) {
            if (empty < 0)
                empty = i;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = line.first(eq);
        const auto is = [&](QStringView wanted) {
            return key.size() == wanted.size() && key.compare(wanted, Qt::CaseInsensitive) == 0;
        };
        if (nameLine < 0 && is(nameKey))
            nameLine = i;
        else if (typeLine < 0 && is(typeKey))
            typeLine = i;
        else if (fileLine < 0 && is(fileKey))
            fileLine = i;
    }
    if (haveInfo)
        Name = nameLine < 0 ? QString() : Properties.at(nameLine).sliced(Properties.at(nameLine).indexOf(u'=') + 1);
    const QStringView fileName = QStringView(path).sliced(path.lastIndexOf(u'/') + 1);
    QString fileNameLine = keyLine(fileKey, fileName);
    if (fileLine >= 0)
        Properties[fileLine] = std::move(fileNameLine);
    if (empty >= 0)
        Properties.removeAt(empty);
    Properties.reserve(Properties.size() + 2);
    if (typeLine < 0)
        Properties.append(keyLine(typeKey, u"Unknown"));
    if (fileLine < 0)
        Properties.append(std::move(fileNameLine));
    if (Name.isEmpty())
        Name = files::displayName(fileName.first(qMax<qsizetype>(0, fileName.size() - 4)).toString());
    sortLines(Properties);
}

EntryNames readEntryNames(const QString &path)
{
    bool haveInfo = false;
    return readIndex(path, nullptr, haveInfo);
}

} // namespace jk::patch
