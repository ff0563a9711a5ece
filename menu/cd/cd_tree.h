#pragma once
// A CD as the menu program reads it: a folder on the disk, or an ISO 9660
// image read in place. Paths of an image are the image file's path followed
// by the names inside it ("/home/me/ADDONS.iso/LEVELS/MULTI"), so every
// path the program shows or reports reads the way the user gave it.

#include "platform/file_reader.h"
#include "platform/file_step_copy.h"
#include "platform/files.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace jk::cd {

using NameFilter = std::function<bool(const QString &name)>;

// A file of a tree read at any offset, so that what stands at its end (a
// ZIP's directory) is read without the bytes before it.
class RandomFile {
public:
    virtual ~RandomFile() = default;
    virtual qint64 size() const = 0;
    // Up to `length` bytes from `offset`, fewer only at the end; -1 with
    // errno set on a failure.
    virtual qint64 readAt(qint64 offset, char *to, qint64 length) = 0;
};

class CdTree {
public:
    virtual ~CdTree() = default;

    // The top of the tree: "/" for the disk, the image file for an image.
    virtual QString root() const = 0;
    // The root as the folder list names it: "/" or the image's file name.
    virtual QString rootName() const = 0;
    // Whether the tree's files are files of the disk that other programs
    // (the unzip engine) can open by their paths.
    virtual bool onDisk() const = 0;

    // The entries of `folder` whose names `wanted` takes, with their sizes,
    // local last-write times and Windows attribute bits, in the tree's own
    // order; folders and hidden entries included. A folder that is missing
    // or cannot be read has none.
    virtual QList<files::SearchRec> entries(const QString &folder, const NameFilter &wanted) const = 0;
    // The entry `path` names (links on the way followed, the last one too
    // but for its name); none when there is none.
    virtual std::optional<files::SearchRec> entry(const QString &path) const = 0;
    // The Windows-numbered reason `path` cannot be reached: 0 when it can,
    // 2 when it does not exist, 3 otherwise.
    virtual int reachCode(const QString &path) const = 0;
    // The first `limit` bytes of a file. Raises jk::Error "Cannot read file
    // <path>: <reason>" (also for a FIFO or device, which could block).
    virtual files::FileHead readHead(const QString &path, qint64 limit) const = 0;
    // The file opened to be read from its start to its end, for a copy;
    // null with errno set when it cannot be opened (ENOTSUP for a FIFO, a
    // device or a folder: not a regular file).
    virtual std::unique_ptr<files::CopySource> openFile(const QString &path) const = 0;
    // The same file to be read at any offset; null with errno set when it
    // cannot be opened or read that way (a compressed file of an image).
    virtual std::unique_ptr<RandomFile> openRandom(const QString &path) const = 0;
    // `path` as the tree has it (links resolved, names as stored
    // in an image) once it is known to be a folder that can be entered.
    // Raises jk::Error "Cannot change to folder <path>: <reason>".
    virtual QString resolveFolder(const QString &path) const = 0;
};

using CdTreePtr = std::shared_ptr<const CdTree>;

// The disk's own file system.
CdTreePtr diskTree();

// An existing non-folder / folder of the tree.
bool isFile(const CdTree &tree, const QString &path);
bool isFolder(const CdTree &tree, const QString &path);
// The name of the entry in `folder` that equals `name` without regard to
// case; an exact match wins, of other variants the first in binary order.
// Empty when there is none.
QString findNameNoCase(const CdTree &tree, const QString &folder, const QString &name);
// Up to `length` bytes of the file `fd` from `offset`, fewer only at its
// end; -1 with errno set on a failure.
qint64 preadAll(int fd, qint64 offset, char *to, qint64 length);
// `name` joined to `folder` by one delimiter.
QString joinPath(const QString &folder, const QString &name);

// An entry of a ZIP file as its directory declares it.
struct ZipDeclared {
    QString name;
    qint64 size = 0; // its bytes once unpacked
};

// The entries a ZIP file of the tree declares, read from its directory in
// place: an image's file is not copied out for it. None when the file
// cannot be read at random or its directory cannot be read (the engine
// tells why when it tries).
std::optional<QList<ZipDeclared>> zipDirectory(const CdTree &tree, const QString &path);

// A folder of a tree: where the program is pointed at.
struct CdLocation {
    CdTreePtr tree;
    QString folder;
};

// The image file `path` leads through: its longest leading part that is a
// file ("/cds/ADDONS.iso" of "/cds/ADDONS.iso/SKINS"), `path` itself
// included; empty when the nearest part that exists is a folder.
QString imageInPath(const QString &path);

// `path` (a relative one from the current folder) as a CD: a folder of the
// disk, an image file, or a folder inside an image ("ADDONS.iso/SKINS").
// Raises jk::Error naming the path and the reason: a folder that is not
// there, or an image that cannot be read ("Cannot read CD image <image>:
// <reason>").
CdLocation openCdLocation(const QString &path);

} // namespace jk::cd
