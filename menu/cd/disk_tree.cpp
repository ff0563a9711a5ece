// The disk's file system as a CD tree.

#include "menu/cd/cd_tree.h"

#include "platform/errors.h"
#include "platform/file_sys.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::cd {

namespace {

// Owns the descriptor through fd_. The size is the one given at opening, so a file that grows or
// shrinks later still reports the old one.
class DiskFile : public RandomFile {
public:
    DiskFile(int fd, qint64 size) : fd_(fd), size_(size) {}
    qint64 size() const override { return size_; }
    qint64 readAt(qint64 offset, char *to, qint64 length) override { return preadAll(fd_.get(), offset, to, length); }

private:
    files::sys::Fd fd_;
    qint64 size_;
};

// Holds no state of its own: each call asks the file system afresh, so one shared object can serve
// every caller.
class DiskTree : public CdTree {
public:
    QString root() const override { return QStringLiteral("/"); }
    QString rootName() const override { return QStringLiteral("/"); }
    bool onDisk() const override { return true; }

    QList<files::SearchRec> entries(const QString &folder, const NameFilter &wanted) const override
    {
        // The dot entries are dropped before the filter is asked, since a filter that takes every
        // name would otherwise list the folder inside itself.
        return files::findFilesWhere(
            folder, [&](const QString &name) { return name != u"." && name != u".." && wanted(name); });
    }
    std::optional<files::SearchRec> entry(const QString &path) const override { return files::findEntry(path); }
    int reachCode(const QString &path) const override { return files::reachCode(path); }
    files::FileHead readHead(const QString &path, qint64 limit) const override
    {
        return files::readFileHead(path, limit);
    }
    std::unique_ptr<files::CopySource> openFile(const QString &path) const override
    {
        return files::openFileSource(path);
    }
    std::unique_ptr<RandomFile> openRandom(const QString &path) const override
    {
        struct stat st {};
        const int fd = files::sys::openRegular(files::nativePath(path), &st);
        if (fd < 0)
            return nullptr;
        return std::make_unique<DiskFile>(fd, st.st_size);
    }

    // The checks run in order and the first failure decides the reason, so a plain file is
    // reported as ENOTDIR before its permissions are looked at. stat follows links, so a link to a
    // folder passes.
    QString resolveFolder(const QString &path) const override
    {
        const QByteArray native = files::nativePath(path);
        int error = 0;
        struct stat st {};
        if (::stat(native.constData(), &st) != 0)
            error = errno;
        else if (!S_ISDIR(st.st_mode))
            error = ENOTDIR;
        else if (::access(native.constData(), X_OK) != 0)
            error = errno; // the list could show it, but nothing in it could be opened
        // With a null buffer realpath allocates the result, which has to be freed here. It is
        // skipped after a failure so that the first error is kept, and at the throw below real is
        // therefore null.
        char *real = error ? nullptr : ::realpath(native.constData(), nullptr);
        if (!error && !real)
            error = errno;
        if (error)
            throw Error(QStringLiteral("Cannot change to folder %1: %2").arg(path, files::sys::reason(error)));
        const QString resolved = files::sys::decode(real);
        std::free(real);
        return resolved;
    }
};

} // namespace

CdTreePtr diskTree()
{
    // Built on the first call and shared from then on.
    static const CdTreePtr disk = std::make_shared<DiskTree>();
    return disk;
}

qint64 preadAll(int fd, qint64 offset, char *to, qint64 length)
{
    // A short read is continued where it stopped: with offset 1000 and 100 bytes done, the next
    // pread starts at 1100. pread leaves the descriptor's own position alone.
    return files::sys::readFully(to, length, [&](char *at, qint64 wanted, qint64 done) {
        return files::sys::retry([&] { return ::pread(fd, at, size_t(wanted), off_t(offset + done)); });
    });
}

// Anything that exists and is no folder counts, a FIFO or device included.
bool isFile(const CdTree &tree, const QString &path)
{
    const std::optional<files::SearchRec> found = tree.entry(path);
    return found && !(found->attributes & files::Directory);
}

bool isFolder(const CdTree &tree, const QString &path)
{
    const std::optional<files::SearchRec> found = tree.entry(path);
    return found && (found->attributes & files::Directory);
}

QString findNameNoCase(const CdTree &tree, const QString &folder, const QString &name)
{
    // A slash would let the name lead out of the folder, and an empty one would name the folder
    // itself.
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    if (tree.entry(joinPath(folder, name)))
        return name;
    // Several case variants and no exact one: the first in binary order, so
    // the answer does not depend on the order the tree lists them in.
    QString best;
    const auto same = [&](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; };
    // "README" wins over "Readme", as "E" is below "e" in code units.
    for (const files::SearchRec &found : tree.entries(folder, same))
        if (best.isEmpty() || found.name < best)
            best = found.name;
    return best;
}

QString joinPath(const QString &folder, const QString &name)
{
    // The root already ends in a slash: "/" and "cds" give "/cds", not "//cds".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace jk::cd
