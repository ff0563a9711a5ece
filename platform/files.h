#pragma once
// File services the way the game's Windows tools see them: moves that never
// replace, copies that never leave half a file, folder search with Windows
// attribute bits, and names that match without regard to letter case.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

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
    bool regular = false; // a plain file when listed (not a folder, FIFO or device)
};

// The bytes the disk has for a path this layer found: names that are not
// UTF-8 come back exactly, for libraries that take a file system path.
QByteArray nativePath(const QString &path);
// The inverse: a path given as the system's bytes (from a URL, an argument)
// in the form every call here takes, never decoded lossily.
QString fromNativePath(const QByteArray &path);
// The process's current folder, also where its name is not UTF-8.
QString currentFolder();
// Absolute against the current folder, cleaned ("a/../b" -> "b", no trailing '/').
QString expandFileName(const QString &path);
// The part after the last '/'.
QString extractFileName(const QString &path);
// An existing non-folder.
[[nodiscard]] bool fileExists(const QString &path);
[[nodiscard]] bool directoryExists(const QString &path);
// Whether both paths reach the same file, through links or not.
[[nodiscard]] bool sameFile(const QString &a, const QString &b);
// Whether both paths are one name in one folder, also when that folder is
// reached two ways (a link to it, a bind mount): removing either removes both.
[[nodiscard]] bool sameEntry(const QString &a, const QString &b);
// A regular file, after following links: not a folder, FIFO or device.
[[nodiscard]] bool regularFileExists(const QString &path);
// The bytes the user may still write on the disk that holds `path`; -1
// when that cannot be told.
qint64 freeSpace(const QString &path);
// Never throws; false when it could not delete. Like Windows, a read-only
// file or a folder is not deleted.
[[nodiscard]] bool deleteFile(const QString &path);
// The same, raising "Cannot delete file <path>: <reason>" instead.
void removeFile(const QString &path);

// Moves a file, never replacing another one. When the destination (in any
// letter case) already holds a file: with the same bytes the source is
// removed and the move is done; otherwise nothing changes and it raises
// "Cannot move file <source>: <destination> already holds a file of that
// name". A destination that reaches the source itself (the same name in a
// folder reached another way, or a link to the source's file) is refused
// with "Cannot move file <source>: <destination> is the same file", and
// nothing is removed. Across file systems the file is copied whole, checked, and only
// then the source removed; when that fails the copy goes again. A symbolic
// link moves as a link to the same file. Other failures raise
// "Cannot move file <source>: <reason>".
void moveFile(const QString &source, const QString &destination);

// Copies source to destination (an existing folder receives the source's
// file name). The target appears whole or not at all: an old file of that
// name survives a failed copy. Raises "Cannot open file <source>",
// "Cannot create file <target>", "Cannot read file <source>" or
// "Cannot write file <target>", each followed by ": " and the reason
// ("No space left on device").
void copyFile(const QString &source, const QString &destination);

// Writes `data` as the whole content of the file `path`, replacing an old
// file of that name only when every byte is on disk. Raises "Cannot create
// file <path>: <reason>" or "Cannot write file <path>: <reason>".
void writeFile(const QString &path, const QByteArray &data);

// Creates one folder level; its parent must exist. Raises jk::InOutError
// with the Windows-numbered code (3 missing parent, 5 denied, 183 exists...).
void createDir(const QString &path);
// The same, raising "Cannot create folder <path>: <reason>".
void createFolder(const QString &path);
// The folder and every missing one above it; the same error for the first
// that cannot be made.
void createFolders(const QString &path);
// Makes `path` the process's current folder. Raises "Cannot change to
// folder <path>: <reason>".
void changeCurrentFolder(const QString &path);
// Removes the folder when it holds nothing; anything else leaves it as it is.
void removeEmptyFolder(const QString &path);

// The entries of `folder` whose names fit `pattern` ('*' and '?', without
// regard to case; "*.*" fits every name), in the order the file system
// returns them. Entries carrying Hidden, SysFile or Directory are returned
// only when the mask holds that bit; plain files always. A missing or
// unreadable folder gives an empty list. An empty folder means the current one.
// Names that are not UTF-8 come back in a form the other calls here accept.
// With `error` given, a folder that exists but cannot be read sets it to
// "Cannot read folder <folder>: <reason>" (a missing one leaves it empty).
// An entry whose status cannot be read is left out; with `unreadable` given,
// one that is still there (a dangling link) is added to it, with the
// message "Cannot open file <path>: <reason>".
struct UnreadableEntry {
    QString name;
    QString message;
};
QList<SearchRec> findFiles(const QString &folder, const QString &pattern, quint32 attributeMask = AnyFile,
                           QString *error = nullptr, QList<UnreadableEntry> *unreadable = nullptr);

// The same search with the caller deciding by name. Only the names it wants
// are looked at further, which keeps large folders cheap. "." and ".." are
// offered too.
QList<SearchRec> findFilesWhere(const QString &folder, const std::function<bool(const QString &name)> &wanted,
                                quint32 attributeMask = AnyFile, QString *error = nullptr,
                                QList<UnreadableEntry> *unreadable = nullptr);

// The entry `path` names, as a search of its folder would return it (links
// followed); none when it cannot be looked at.
std::optional<SearchRec> findEntry(const QString &path);

// The real name of the entry in `folder` that equals `name` without regard
// to case; empty when none. An exact match wins over other case variants.
QString findNameNoCase(const QString &folder, const QString &name);

// `path` with every existing component replaced by its real name, so a path
// written in any letter case finds the file; the rest is kept as written.
QString resolvePathNoCase(const QString &path);

// A name found on disk as the user should read it: bytes that are not
// UTF-8 show as replacement characters. Use the found name itself for
// every file operation.
QString displayName(const QString &name);

// A file name as text that is not a path (an archive's entry name): bytes
// that are not UTF-8 are read as Windows-1252, so a Latin-1 name on disk
// gives the letters it meant.
QString windows1252Name(const QString &name);

} // namespace jk::files
