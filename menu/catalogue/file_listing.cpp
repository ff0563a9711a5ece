/*
 * Lists one folder's files that fit a mask text, then sorts them and hands them out by index.
 * ReadFolder replaces the entries and their total, and SortFiles only reorders the owning
 * pointers, so an index can mean another file after a sort while the entry itself stays where it
 * was. Sizes and dates are compared pairwise, names and extensions through keys computed once.
 * GetFileName and GetFullPath go through Items, which holds the bounds check.
 */
#include "menu/catalogue/file_listing.h"

#include "menu/catalogue/mask_search.h"
#include "menu/catalogue/name_keys.h"
#include "menu/catalogue/quick_sort.h"
#include "platform/errors.h"

#include <QDate>

#include <ctime>

namespace jk {

namespace {

// The extension starts at the last dot and includes it: "a.tar.gz" gives ".gz", and a name without
// a dot gives an empty text.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

int CompareBySize(const TFileObject &a, const TFileObject &b)
{
    return CompareInt(a.FileSize, b.FileSize);
}

int CompareByDate(const TFileObject &a, const TFileObject &b)
{
    return (a.FileDate > b.FileDate) - (a.FileDate < b.FileDate);
}

[[noreturn]] void indexError(int index)
{
    throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

int TFileListing::ReadFolder(const cd::CdTree &tree, const QString &folder, const QString &mask)
{
    Folder = folder;
    TotalSize = 0;
    ClearFiles();
    MaskList masks;
    BuildMaskList(mask, masks, true);
    quint32 total = 0; // unsigned so that the 32-bit sum wraps without fault
    // localtime_r need not read the time zone setting itself, so it is loaded once here before
    // FileDateFromTime runs for the entries.
    tzset();
    const auto wanted = [&](const QString &name) {
        return !name.startsWith(u'.') && MatchMaskList(name, &masks, true);
    };
    for (files::SearchRec &entry : tree.entries(folder, wanted)) {
        if (entry.attributes & files::Directory)
            continue;
        auto item = std::make_unique<TFileObject>();
        item->FileName = std::move(entry.name);
        // Keeps the low 32 bits, so a 3 GiB file (3221225472 bytes) is stored as -1073741824 and
        // sorts below an empty one.
        item->FileSize = qint32(quint32(quint64(entry.size)));
        item->FileDate = FileDateFromTime(entry.lastWrite.toSecsSinceEpoch());
        item->Attributes = entry.attributes;
        total += quint32(item->FileSize);
        items_.push_back(std::move(item));
    }
    TotalSize = qint32(total);
    return Count();
}

void TFileListing::SortFiles(quint8 order, bool ascending)
{
    SortAscending = ascending;
    if (order < SortByName || order > SortByExt || items_.empty())
        return;
    const int direction = ascending ? 1 : -1;
    const int last = Count() - 1;
    if (order == SortBySize || order == SortByDate) {
        const auto compare = order == SortBySize ? CompareBySize : CompareByDate;
        quickSort(items_, 0, last, [&](const auto &a, const auto &b) { return direction * compare(*a, *b); });
        return;
    }
    // A collator comparison per pair dominated a large folder's opening, so
    // each text gets its key once; the order is the one the pairwise sort gave.
    std::vector<QString> texts;
    texts.reserve(items_.size());
    for (const auto &item : items_)
        texts.push_back(order == SortByName ? item->FileName : extensionOf(item->FileName));
    const NameKeys keys(std::move(texts));
    std::vector<std::unique_ptr<TFileObject>> sorted;
    sorted.reserve(items_.size());
    // Each position may come up only once, because the move leaves a null pointer behind in
    // items_.
    for (const int position : keys.sorted(ascending))
        sorted.push_back(std::move(items_[size_t(position)]));
    items_ = std::move(sorted);
}

QString TFileListing::GetFileName(int index) const
{
    return Items(index)->FileName;
}

QString TFileListing::GetFullPath(int index) const
{
    return AddBackslash(Folder) + Items(index)->FileName;
}

void TFileListing::ClearFiles()
{
    items_.clear();
}

TFileObject *TFileListing::Items(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
    return items_[size_t(index)].get();
}

QString AddBackslash(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString FormatFileSize(qint32 size, const QLocale &locale)
{
    // A float holds 24 significant bits, so larger sizes are rounded: 16777217 is shown as
    // 16777216.
    const float single = float(size);
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(double(single), 'f', 0);
}

int CompareInt(qint32 a, qint32 b)
{
    // Comparing instead of subtracting avoids signed overflow when the operands lie far apart.
    return (a > b) - (a < b);
}

double FileDateFromTime(qint64 secondsSinceEpoch)
{
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();
    const std::time_t seconds = std::time_t(secondsSinceEpoch);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    // tm counts years from 1900 and months from 0, hence the offsets; 1970-01-01 comes out as day
    // 25569.
    const qint64 day = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).toJulianDay() - dayZero;
    // Clearing the lowest bit turns 59 seconds into 58, so two times within the same even pair
    // compare as equal.
    const int evenSeconds = local.tm_sec & ~1;
    const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + evenSeconds;
    return double(day) + secondOfDay / 86400.0;
}

} // namespace jk
