#include "menu/catalogue/file_listing.h"

#include "platform/files.h"
#include "menu/catalogue/mask_search.h"
#include "menu/catalogue/quick_sort.h"
#include "platform/errors.h"

#include <QCollator>
#include <QDate>

#include <ctime>

namespace jk {

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

int CompareByName(const TFileObject &a, const TFileObject &b, const QCollator &collator)
{
    return sign(collator.compare(a.FileName, b.FileName));
}

int CompareBySize(const TFileObject &a, const TFileObject &b, const QCollator &)
{
    return CompareInt(a.FileSize, b.FileSize);
}

int CompareByDate(const TFileObject &a, const TFileObject &b, const QCollator &)
{
    return (a.FileDate > b.FileDate) - (a.FileDate < b.FileDate);
}

int CompareByExt(const TFileObject &a, const TFileObject &b, const QCollator &collator)
{
    return sign(collator.compare(extensionOf(a.FileName), extensionOf(b.FileName)));
}

using Compare = int (*)(const TFileObject &, const TFileObject &, const QCollator &);

Compare compareFor(quint8 order)
{
    switch (order) {
    case SortByName: return CompareByName;
    case SortBySize: return CompareBySize;
    case SortByDate: return CompareByDate;
    case SortByExt: return CompareByExt;
    default: return nullptr;
    }
}

[[noreturn]] void indexError(int index)
{
    throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

int TFileListing::ReadFolder(const QString &folder, const QString &mask)
{
    Folder = folder;
    TotalSize = 0;
    ClearFiles();
    MaskList masks;
    BuildMaskList(mask, masks, true);
    quint32 total = 0; // unsigned so that the 32-bit sum wraps without fault
    tzset();
    const auto wanted = [&](const QString &name) {
        return !name.startsWith(u'.') && MatchMaskList(name, &masks, true);
    };
    for (files::SearchRec &entry : files::findFilesWhere(folder, wanted)) {
        if (entry.attributes & files::Directory)
            continue;
        auto item = std::make_unique<TFileObject>();
        item->FileName = std::move(entry.name);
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
    const Compare compare = compareFor(order);
    if (compare == nullptr || items_.empty())
        return;
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int direction = ascending ? 1 : -1;
    quickSort(items_, 0, Count() - 1,
              [&](const auto &a, const auto &b) { return direction * compare(*a, *b, collator); });
}

QString TFileListing::GetFileName(int index) const { return Items(index)->FileName; }

QString TFileListing::GetFullPath(int index) const { return AddBackslash(Folder) + Items(index)->FileName; }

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
    const float single = float(size);
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(double(single), 'f', 0);
}

int CompareInt(qint32 a, qint32 b) { return (a > b) - (a < b); }

double FileDateFromTime(qint64 secondsSinceEpoch)
{
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();
    const std::time_t seconds = std::time_t(secondsSinceEpoch);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    const qint64 day = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).toJulianDay() - dayZero;
    const int evenSeconds = local.tm_sec & ~1;
    const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + evenSeconds;
    return double(day) + secondOfDay / 86400.0;
}

} // namespace jk
