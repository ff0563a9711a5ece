#pragma once
// File services the way the game's Windows tools see them: moves that never
// replace, copies that never leave half a file, folder search with Windows
// attribute bits, and names that match without regard to letter case.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace jk::files {

// Windows attribute bits as the game's tools know them.
enum Attribute : quint32 {
    ReadOnly = 1,
    Hidden = 2,
    SysFile = 4,
    VolumeId = 8,
    Directory = 16,
    Archive = 32,
    AnyFile = 63
};

struct SearchRec {
    QString name;
    qint64 size = 0;     // 0 for folders
    QDateTime lastWrite; // local time
    quint32 attributes = 0;
};

// Absolute against the current folder, cleaned ("a/../b" -> "b", no trailing '/').
QString expandFileName(const QString &path);
// The part after the last '/'.
QString extractFileName(const QString &path);
// An existing non-folder.
bool fileExists(const QString &path);
bool directoryExists(const QString &path);
// Never throws; false when it could not delete. Like Windows, a read-only
// file or a folder is not deleted.
bool deleteFile(const QString &path);

// Renames, never replacing an existing destination. When the rename fails:
// a read-only or missing source raises "Cannot move file <source>";
// otherwise the source is copied over the destination and stays.
void moveFile(const QString &source, const QString &destination);

// Copies source to destination (an existing folder receives the source's
// file name). The target appears whole or not at all: an old file of that
// name survives a failed copy. Raises "Cannot open file <source>",
// "Cannot create file <target>", "Cannot read file <source>" or
// "Cannot write file <target>".
void copyFile(const QString &source, const QString &destination);

// Creates one folder level; its parent must exist. Raises jk::InOutError
// with the Windows-numbered code (3 missing parent, 5 denied, 183 exists...).
void createDir(const QString &path);

// The entries of `folder` whose names fit `pattern` ('*' and '?', without
// regard to case; "*.*" fits every name), in the order the file system
// returns them. Entries carrying Hidden, SysFile or Directory are returned
// only when the mask holds that bit; plain files always. A missing or
// unreadable folder gives an empty list. An empty folder means the current one.
QList<SearchRec> findFiles(const QString &folder, const QString &pattern,
                           quint32 attributeMask = AnyFile);

// The same search with the caller deciding by name. Only the names it wants
// are looked at further, which keeps large folders cheap. "." and ".." are
// offered too; an entry whose status cannot be read (a dangling link, one
// removed meanwhile) is left out.
QList<SearchRec> findFilesWhere(const QString &folder, const std::function<bool(const QString &name)> &wanted,
                                quint32 attributeMask = AnyFile);

// The real name of the entry in `folder` that equals `name` without regard
// to case; empty when none. An exact match wins over other case variants.
QString findNameNoCase(const QString &folder, const QString &name);

// `path` with every existing component replaced by its real name, so a path
// written in any letter case finds the file; the rest is kept as written.
QString resolvePathNoCase(const QString &path);

} // namespace jk::files
