/*
 * Names, creates and clears away the temporary files of the installer's copy. Two signs mark a
 * file as in use: the process number in its name and the lock on its open descriptor. Removal
 * needs both to be gone.
 */
#include "platform/copy_leftovers.h"

#include "platform/file_sys.h"

#include <QRandomGenerator>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::files {

namespace {

constexpr char Prefix[] = ".~install-";
constexpr char Suffix[] = ".tmp";
constexpr qsizetype HexDigits = 8;

// Signal 0 delivers nothing and only asks whether the process exists.
bool processRuns(qint64 pid)
{
    // EPERM: it runs under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString installPartPath(const QString &folder)
{
    // Process 4711 drawing 0x1a2b gives ".~install-4711-00001a2b.tmp"; the padding keeps the eight
    // digits the name check demands.
    return folder + QLatin1String(Prefix) + QString::number(::getpid()) + u'-'
           + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), HexDigits, 16, QLatin1Char('0'))
           + QLatin1String(Suffix);
}

bool isInstallPartName(const QByteArray &name, qint64 &owner)
{
    if (!name.startsWith(Prefix) || !name.endsWith(Suffix))
        return false;
    const QByteArray middle = name.mid(qsizetype(sizeof Prefix - 1),
                                       name.size() - qsizetype(sizeof Prefix - 1) - qsizetype(sizeof Suffix - 1));
    const qsizetype dash = middle.indexOf('-');
    // A leading zero is refused because QString::number writes none.
    if (dash <= 0 || middle.size() - dash - 1 != HexDigits || middle.startsWith('0'))
        return false;
    const QByteArray pid = middle.left(dash), random = middle.mid(dash + 1);
    // Checked by hand because toLongLong would also take a sign or spaces.
    for (char c : pid)
        if (c < '0' || c > '9')
            return false;
    for (char c : random)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    bool ok = false;
    owner = pid.toLongLong(&ok);
    // kill() treats 0 and negative numbers as process groups, and a number above INT_MAX would
    // change in the cast to pid_t.
    return ok && owner > 0 && owner <= INT_MAX;
}

void removeInstallLeftovers(const QString &folder)
{
    sys::Dir dir(folder);
    if (!dir.valid())
        return;
    while (const char *name = dir.next()) {
        qint64 owner = 0;
        if (!isInstallPartName(QByteArray(name), owner) || processRuns(owner))
            continue;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO from blocking the open.
        const sys::Fd file(::openat(dir.fd(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (file.valid() && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode)
            && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dir.fd(), name, 0);
    }
}

int createInstallPart(const QString &folder, QString &path)
{
    sys::Fd part;
    for (int attempt = 0; attempt < 100 && !part.valid(); ++attempt) {
        path = installPartPath(folder);
        // 0666 lets the umask decide, as for any newly created file.
        part.reset(sys::retry(
            [&] { return ::open(sys::encode(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }));
        // Only a name already taken is worth another draw; other errors would come back.
        if (!part.valid() && errno != EEXIST)
            break;
    }
    if (!part.valid()) {
        path.clear(); // nothing of ours to remove
        return -1;
    }
    // Held while it is written, so no other writer takes it for a leftover.
    (void)::flock(part.get(), LOCK_EX | LOCK_NB);
    // The caller now owns the descriptor, and closing it gives up the lock.
    return part.release();
}

} // namespace jk::files
