#pragma once
// The files of one folder that fit a mask text, with name, size, date and
// attributes, sortable by name, size, date or extension.

#include "menu/cd/cd_tree.h"

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace jk {

// One directory entry.
struct TFileObject {
    QString FileName;    // as the folder holds it
    QString FullPath;    // left empty by the listing; free for the browser's cache
    double FileDate = 0; // local last-write time as days since 1899-12-30, even seconds
    qint32 FileSize = 0; // low 32 bits of the size
    qint32 ImageIndex = 0;
    quint32 Attributes = 0; // Windows attribute bits (see folder_scan.h)
};

// Sort order codes.
enum : quint8 { SortByName = 1, SortBySize = 2, SortByDate = 3, SortByExt = 4 };

// Owns its entries: they live until the next ReadFolder, ClearFiles or the
// listing's end. Indexes outside 0..Count()-1 raise jk::Error.
class TFileListing {
public:
    TFileListing() = default;
    TFileListing(const TFileListing &) = delete;
    TFileListing &operator=(const TFileListing &) = delete;

    QString Folder;            // as given to the last ReadFolder
    qint32 TotalSize = 0;      // sum of FileSize, wrapping like the 32-bit sum it is
    bool SortAscending = true; // the direction of the last SortFiles

    // Replaces the entries with the files of Folder whose names fit the mask
    // text (masks widened, whole names). Names beginning with "." and folders
    // never take part. A folder that cannot be read leaves the listing empty.
    int ReadFolder(const QString &folder, const QString &mask) { return ReadFolder(*cd::diskTree(), folder, mask); }
    // The same for a folder of a CD tree, on the disk or in an image.
    int ReadFolder(const cd::CdTree &tree, const QString &folder, const QString &mask);
    // Codes outside 1..4 leave the order alone; the direction is stored anyway.
    void SortFiles(quint8 order, bool ascending);
    QString GetFileName(int index) const;
    QString GetFullPath(int index) const;
    void ClearFiles();

    int Count() const { return int(items_.size()); }
    TFileObject *Items(int index) const;

private:
    std::vector<std::unique_ptr<TFileObject>> items_;
};

// Appends the native path delimiter unless the text already ends in one.
QString AddBackslash(const QString &path);
// The byte count through single precision, grouped by the locale's
// thousands separator and without decimals.
QString FormatFileSize(qint32 size, const QLocale &locale = QLocale());
int CompareInt(qint32 a, qint32 b);

// Local time as days since 1899-12-30, seconds rounded down to even.
double FileDateFromTime(qint64 secondsSinceEpoch);

} // namespace jk
