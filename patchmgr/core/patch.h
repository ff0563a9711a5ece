#pragma once
// One patch archive as the manager knows it: its display name, its entry
// names and the lines of its patchinfo.txt.

#include "patchmgr/core/entry_names.h"

#include <QString>
#include <QStringList>

namespace jk::patch {

class TPatch {
public:
    QString Name;
    EntryNames Files;       // entry names in index order, patchinfo.txt left out
    quint8 Active = 0;      // 0 inactive store, 1 active store; also the store index
    QStringList Properties; // "key=value" lines, sorted

    // Fills the record from the GOB archive at `path`. Raises jk::Error
    // "Cannot open file %1" or "Cannot read file %1: the archive is damaged".
    void LoadFromFile(const QString &path);

    // Value of the first line whose key matches without regard to case; "" if none.
    QString Value(const QString &key) const;
    bool HasKey(const QString &key) const;
    // Replaces the first line with that key in place, or appends one.
    void SetValue(const QString &key, const QString &value);
};

// The entry names alone, as LoadFromFile finds them and with its errors:
// the description is checked but not read, for a look at clashes.
EntryNames readEntryNames(const QString &path);

// The patch's caption with its file name's bytes kept: where Name was made
// from a file name that is not UTF-8 (which Name shows with a stand-in for
// each such byte), that part of the file name as it is on disk; else Name.
// Two such patches look alike by Name and differ here.
QString LosslessCaption(const TPatch &patch);

// Text before the first "=", untrimmed; a line without "=" has no key.
bool lineHasKey(const QString &line, const QString &key);

} // namespace jk::patch
