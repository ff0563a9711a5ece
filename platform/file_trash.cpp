// The freedesktop.org trash: files/ holds the trashed files, info/ one
// NAME.trashinfo per file with its old path and the time, which is what lets
// a file manager list it and put it back.

#include "file_trash.h"

#include "file_sys.h"
#include "files.h"

#include <QDateTime>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace jk::files {

TrashError::TrashError(const QString &path, const QString &reason)
    : Error(QStringLiteral("Cannot move file %1 to the trash: %2").arg(path, reason)), path_(path), reason_(reason)
{}

namespace {

using sys::encode;
using sys::folderOf;

// Names in a folder hold at most this many bytes.
constexpr qsizetype NameMax = 255;
const QString InfoSuffix = QStringLiteral(".trashinfo");

// The trash setup failed; `reason` says why, for the message.
struct Refused {
    QString reason;
    int error = 0; // the system's code, where a call failed
};

[[noreturn]] void refuse(const QString &what, int error)
{
    throw Refused{what + QStringLiteral(": ") + sys::reason(error), error};
}

QString homeTrash()
{
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    if (xdg.startsWith('/'))
        return sys::decode(xdg.constData()) + QStringLiteral("/Trash");
    const QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/'))
        return QString(); // no home, no home trash
    return sys::decode(home.constData()) + QStringLiteral("/.local/share/Trash");
}

// The device of `path`, or of the nearest folder above it that exists.
bool deviceOf(QString path, dev_t &device)
{
    struct stat st;
    while (::stat(encode(path).constData(), &st) != 0) {
        if (path == u"/" || path.isEmpty())
            return false;
        path = folderOf(path);
    }
    device = st.st_dev;
    return true;
}

// Which mount `path` lies on: the kernel's mount id, else its device.
bool mountOf(const QString &path, quint64 &mount)
{
    struct statx sx;
    if (::statx(AT_FDCWD, encode(path).constData(), 0, STATX_MNT_ID, &sx) != 0)
        return false;
    mount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    return true;
}

// The top folder of the mount that holds `folder` (a real path, no links).
QString topOfVolume(const QString &folder)
{
    quint64 mount = 0, above = 0;
    if (!mountOf(folder, mount))
        return QStringLiteral("/");
    QString top = folder;
    while (top != u"/") {
        const QString parent = folderOf(top);
        if (!mountOf(parent, above) || above != mount)
            break;
        top = parent;
    }
    return top;
}

QString realFolder(const QString &folder)
{
    char *real = ::realpath(encode(folder).constData(), nullptr);
    if (!real)
        refuse(folder, errno);
    const QString result = sys::decode(real);
    std::free(real);
    return result;
}

// A folder of the trash, made (owner only) when missing. `own` asks that it
// be no link and belong to this user, as a trash on a shared volume must.
void makeTrashFolder(const QString &path, bool own)
{
    const QByteArray native = encode(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        refuse(QStringLiteral("cannot make the trash folder ") + path, errno);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        refuse(QStringLiteral("cannot make the trash folder ") + path, errno);
    const bool folder = S_ISDIR(st.st_mode) || (!own && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode));
    if (!folder)
        throw Refused{path + QStringLiteral(" is not a folder"), ENOTDIR};
    if (own && st.st_uid != ::getuid())
        throw Refused{path + QStringLiteral(" belongs to another user"), EPERM};
}

// A trash and its files/ and info/ folders, as makeTrashFolder makes each.
void makeTrash(const QString &trash, bool own)
{
    makeTrashFolder(trash, own);
    makeTrashFolder(trash + QStringLiteral("/files"), own);
    makeTrashFolder(trash + QStringLiteral("/info"), own);
}

// The home trash, with the folders above it made when missing.
void prepareHomeTrash(const QString &trash)
{
    QStringList missing;
    QString folder = folderOf(trash);
    struct stat st;
    while (folder != u"/" && ::stat(encode(folder).constData(), &st) != 0) {
        missing.prepend(folder);
        folder = folderOf(folder);
    }
    for (const QString &level : missing)
        makeTrashFolder(level, false);
    makeTrash(trash, false);
}

// A volume's trash: $top/.Trash/UID when the administrator made .Trash as a
// sticky folder, else $top/.Trash-UID. Answers the one that could be set up.
QString prepareVolumeTrash(const QString &top)
{
    const QString base = top == u"/" ? QString() : top;
    const QString uid = QString::number(::getuid());
    const QString shared = base + QStringLiteral("/.Trash");
    struct stat st;
    if (::lstat(encode(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        try {
            const QString trash = shared + u'/' + uid;
            makeTrash(trash, true);
            return trash;
        } catch (const Refused &) {
            // The user's own trash on the volume is the next choice.
        }
    }
    const QString trash = base + QStringLiteral("/.Trash-") + uid;
    makeTrash(trash, true);
    return trash;
}

// The name in files/: the file's own, then NAME.2.EXT, NAME.3.EXT... Cut
// where the info note's name would not fit the file system.
QString trashName(const QString &name, int attempt)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString number = attempt > 1 ? u'.' + QString::number(attempt) : QString();
    const auto bytes = [&] { return encode(stem + number + extension + InfoSuffix).size(); };
    while (bytes() > NameMax && !stem.isEmpty()) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + number + extension;
}

QByteArray infoText(const QString &originalPath)
{
    return "[Trash Info]\nPath=" + encode(originalPath).toPercentEncoding("/") + "\nDeletionDate="
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
}

// Writes the note under a name no other trashing holds, then moves the file
// beside it. Answers the file's path in the trash.
QString putInTrash(const QString &trash, const QString &file, const QString &recordedPath)
{
    const QString name = extractFileName(file);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString inTrash = trashName(name, attempt);
        const QString info = trash + QStringLiteral("/info/") + inTrash + InfoSuffix;
        sys::Fd note(sys::retry(
            [&] { return ::open(encode(info).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); }));
        if (!note.valid()) {
            if (errno == EEXIST)
                continue;
            refuse(QStringLiteral("cannot write ") + info, errno);
        }
        const QByteArray text = infoText(recordedPath);
        qint64 written = 0;
        if (!sys::writeAll(note.get(), text.constData(), text.size(), written) || !note.close()) {
            const int error = errno;
            ::unlink(encode(info).constData());
            refuse(QStringLiteral("cannot write ") + info, error);
        }
        const QString target = trash + QStringLiteral("/files/") + inTrash;
        if (sys::renameNoReplace(encode(file), encode(target)) == 0)
            return target;
        const int error = errno;
        ::unlink(encode(info).constData());
        if (error != EEXIST)
            refuse(file, error);
    }
    throw Refused{QStringLiteral("no free name in ") + trash, EEXIST};
}

} // namespace

QString moveToTrash(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(encode(path).constData(), &st) != 0)
        throw TrashError(path, sys::reason(path.isEmpty() ? ENOENT : errno));
    try {
        const QString folder = realFolder(folderOf(expandFileName(path)));
        const QString file = (folder == u"/" ? QString() : folder) + u'/' + extractFileName(path);
        const QString home = homeTrash();
        dev_t homeDevice = 0;
        if (!home.isEmpty() && deviceOf(home, homeDevice) && homeDevice == st.st_dev) {
            try {
                prepareHomeTrash(home);
                return putInTrash(home, file, file);
            } catch (const Refused &refused) {
                // Only a mount between the two (a bind mount) sends it on to the volume's trash.
                if (refused.error != EXDEV)
                    throw;
            }
        }
        const QString top = topOfVolume(folder);
        const QString trash = prepareVolumeTrash(top);
        // Paths in a volume's trash are relative to its top, so they hold wherever it is mounted.
        return putInTrash(trash, file, top == u"/" ? file.mid(1) : file.mid(top.size() + 1));
    } catch (const Refused &refused) {
        throw TrashError(path, refused.reason);
    }
}

QString trashFile(const QString &path)
{
    struct stat st;
    if (!path.isEmpty() && ::lstat(encode(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR))
        return moveToTrash(path);
    removeFile(path);
    return QString();
}

} // namespace jk::files
