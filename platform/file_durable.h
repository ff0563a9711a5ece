#pragma once
// File steps for changes that must survive a kill or a power cut: a file's
// identity, to tell later which step a move reached; folders and files
// flushed to the disk; and a move to a name known to be free, which a
// journal of many moves uses instead of searching the folder every time.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace jk::files {

// The entry itself, not what a link leads to.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;     // -1: there is no entry of that name
    quint64 links = 0;    // hard links to the file
    bool link = false;    // a symbolic link
    bool regular = false; // a plain file (a link is not)
    bool exists() const { return size >= 0; }
    bool sameFileAs(const FileIdentity &other) const
    {
        return exists() && other.exists() && device == other.device && inode == other.inode;
    }
};
FileIdentity entryIdentity(const QString &path);

// The names in a folder, "." and ".." left out, without a look at any entry,
// for a caller that looks only at some. Raises "Cannot read folder
// <folder>: <reason>"; a missing folder holds nothing.
QStringList entryNames(const QString &folder);

// Puts the folder's entries (names made, renamed or removed in it) on the
// disk. Raises "Cannot write folder <folder>: <reason>".
void syncFolder(const QString &folder);

// files::writeFile, and the folder flushed too, so the new file's name is
// on the disk as well as its bytes.
void writeFileSynced(const QString &path, const QByteArray &data);

// Writes `data` over the plain file `path` (made when missing) and puts it
// on the disk, with no new file in between: cheaper than writeFileSynced,
// but a kill part-way leaves part of the data, so it serves a file whose
// reader tells a whole one by its end. Raises "Cannot write file <path>:
// <reason>", also for a link, a folder or a FIFO of that name.
void overwriteFileSynced(const QString &path, const QByteArray &data);

// Moves a plain file or a link to `target`, whose name the caller holds
// free (it checked the folder, in any letter case, under the stores' lock);
// a file that is there all the same is never replaced. `source` is what
// the caller found there (entryIdentity): a link is made anew, so that a
// relative one still leads to its file. Across file systems the file is
// copied whole to a hidden name, flushed, renamed into place, the folder
// flushed, and only then is the source removed: `copied` runs between the
// last two steps. Raises "Cannot move file <source>: <reason>".
void moveToFreeName(const QString &source, const FileIdentity &found, const QString &target,
                    const std::function<void()> &copied = {});

} // namespace jk::files
