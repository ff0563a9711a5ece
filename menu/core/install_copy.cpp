// The installer's GOB copy: the bar moves by 8192-byte blocks, and a
// temporary file beside the target replaces it only when every byte is
// written and the source is seen unchanged (its size and modification time
// as they were when it was opened), so a failed reinstall leaves the
// earlier copy whole and a source changed meanwhile is no copy. The bytes
// move sixteen blocks at a time: the bar shows the same positions, and the
// copy keeps pace with the system's own. A file of a CD image comes the
// same way, read through the image's reader. Within a run the journal
// records the GOB, with a backup of what it replaces, before it is placed.

#include "menu/core/installer.h"

#include "menu/core/install_recorder.h"
#include "platform/copy_leftovers.h"
#include "platform/errors.h"
#include "platform/file_step_copy.h"
#include "platform/file_sys.h"
#include "platform/files.h"
#include "platform/finally.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace jk::menu {

namespace {

constexpr qint64 BlockSize = 8192;
constexpr qint64 TransferSize = 16 * BlockSize;

[[noreturn]] void fail(const char *text, const QString &path)
{
    throw Error(QString::fromUtf8(text).arg(path));
}

// A relative target resolves against the current folder; a trailing
// delimiter stays, so the label reads as the destination was given.
QString expandTarget(const QString &target)
{
    QString full = QDir::isAbsolutePath(target) ? target : QDir::currentPath() + u'/' + target;
    const bool folder = full.endsWith(u'/');
    full = QDir::cleanPath(full);
    if (folder && !full.endsWith(u'/'))
        full += u'/';
    return full;
}

// A read or a write that failed says why: a full disk and a damaged CD
// call for different things.
[[noreturn]] void failBecause(const QString &text, int error)
{
    throw Error(error != 0 ? text + QStringLiteral(": ") + files::sys::reason(error) : text);
}

[[noreturn]] void copyFailed(const files::StepCopy &copy, const QString &source, const QString &target)
{
    using Fault = files::StepCopy::Fault;
    switch (copy.fault()) {
    case Fault::OpenSource:
        // A FIFO or a device says so, on the disk as in an image.
        throw Error(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(source)
                    + (copy.error() != 0 ? QStringLiteral(": ") + files::sys::openReason(copy.error()) : QString()));
    case Fault::ReadSource: failBecause(QStringLiteral("Datei %1 kann nicht gelesen werden").arg(source), copy.error());
    case Fault::WriteTarget:
        failBecause(QStringLiteral("Datei %1 kann nicht geschrieben werden").arg(target), copy.error());
    case Fault::SourceChanged: fail("Datei %1 wurde während des Kopierens verändert", source);
    case Fault::CreateTarget:
        // A read-only disk, a full one, a folder in the way: each asks for something else.
        failBecause(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(target), copy.error());
    case Fault::None: break;
    }
    fail("Datei %1 kann nicht erstellt werden", target);
}

// The folder that holds `path`.
QString folderAbove(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash + 1);
}

// The bytes of the disk blocks a file of `size` bytes takes.
qint64 blocksOf(qint64 size, qint64 block)
{
    if (size > std::numeric_limits<qint64>::max() - block)
        return std::numeric_limits<qint64>::max();
    return size <= 0 ? 0 : (size + block - 1) / block * block;
}

qint64 addClamped(qint64 sum, qint64 more)
{
    return more > std::numeric_limits<qint64>::max() - sum ? std::numeric_limits<qint64>::max() : sum + more;
}

// "300,0 KB (311.296 Bytes)": readable, and exact, as the engine gives its amounts.
QString amount(qint64 bytes)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QStringLiteral("%1 Bytes").arg(bytes);
    double value = double(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2 (%3 Bytes)")
        .arg(german.toString(value, 'f', 1), QLatin1String(units[unit]), german.toString(bytes));
}

struct DiskRoom {
    dev_t device = 0;
    qint64 block = 4096;
    qint64 available = 0;
};

std::optional<DiskRoom> roomOf(const QString &folder)
{
    const QByteArray native = files::nativePath(folder);
    struct statvfs disk {};
    struct stat st {};
    if (files::sys::retry([&] { return ::statvfs(native.constData(), &disk); }) != 0
        || ::stat(native.constData(), &st) != 0)
        return std::nullopt;
    DiskRoom room;
    room.device = st.st_dev;
    if (disk.f_frsize)
        room.block = qint64(disk.f_frsize);
    room.available = qint64(disk.f_bavail) * room.block;
    return room;
}

// Whether the archive's entry `name` is there below `folder` already, its
// names matched without regard to case as the engine matches them.
bool targetExists(const QString &folder, const QString &name)
{
    QString at = folder;
    for (const QString &part : name.split(u'/', Qt::SkipEmptyParts)) {
        const QString found = files::findNameNoCase(at, part);
        if (found.isEmpty())
            return false;
        at = cd::joinPath(at, found);
    }
    return at != folder;
}

} // namespace

void Installer::copyWithProgress(const QString &source, const QString &target)
{
    copyWithProgress(*cd::diskTree(), source, target);
}

void Installer::copyWithProgress(const cd::CdTree &from, const QString &source, const QString &target)
{
    progress_.showProgress();
    QString full = expandTarget(target);
    setLabel(source + QStringLiteral("->") + full);

    if (const int code = from.reachCode(source))
        throw Error(inOutErrorText(code) + QStringLiteral(": ") + source);
    barKnown_ = false; // the reset shows even when the bar already reads 0
    setBar(0, 100, 0);
    if (files::directoryExists(full))
        full = (full.endsWith(u'/') ? full : full + u'/') + files::extractFileName(source);
    // Windows replaces "beta.gob" when asked for "BETA.GOB"; two files the
    // game cannot tell apart must not stand side by side.
    const qsizetype slash = full.lastIndexOf(u'/');
    if (const QString existing = files::findNameNoCase(full.left(slash + 1), full.mid(slash + 1)); !existing.isEmpty())
        full = full.left(slash + 1) + existing;

    files::StepCopy copy(from.openFile(source), full, TransferSize);
    // The journal keeps the hash of what is placed; taken as the bytes pass.
    if (recorder_)
        copy.hashWhatIsWritten();
    runCopy(copy, source, full);
    const auto place = [&] {
        if (!copy.place())
            copyFailed(copy, source, full);
    };
    if (recorder_)
        recorder_->placeFile(full, {copy.written(), copy.writtenHash()}, place);
    else
        place();
    setBar(min_, max_, 0);
    setLabel(QString());
}

void Installer::runCopy(files::StepCopy &copy, const QString &source, const QString &target)
{
    const auto failed = [&] { copyFailed(copy, source, target); };
    if (copy.fault() != files::StepCopy::Fault::None)
        failed();

    qint64 copied = 0;
    // The bar after each block now written.
    const auto showBlocks = [&] {
        while (copied < copy.written()) {
            copied = std::min(copy.written(), copied + BlockSize);
            setBar(min_, max_, copyPosition(copy.sourceSize(), copied));
        }
    };
    while (!copy.atEnd()) {
        const bool ok = copy.step();
        showBlocks();
        if (!ok)
            failed();
        processEvents();
    }
    if (!copy.finish())
        failed();
}

void Installer::extractZip(const cd::CdTree &from, const QString &archive, const QString &folder)
{
    if (from.onDisk()) {
        extractZip(archive, folder);
        return;
    }
    // The engine reads files of the disk: the archive is copied out first,
    // into the folder that receives the destination. A copy that cannot be
    // made is told as the engine tells an archive it cannot unpack, and the
    // run goes on.
    if (!fitsGameDisk(from, archive, folder))
        return;
    const QString copied = files::installPartPath(folderAbove(folder));
    try {
        copyOut(from, archive, copied);
    } catch (const Error &e) {
        failure(e.message());
        return;
    }
    const Finally removeCopy([&] {
        copiedArchive_.clear();
        shownArchive_.clear();
        (void)files::deleteFile(copied);
    });
    copiedArchive_ = copied;
    shownArchive_ = archive;
    extractZip(copied, folder);
}

bool Installer::fitsGameDisk(const cd::CdTree &from, const QString &archive, const QString &folder)
{
    const QString destinationDisk = files::directoryExists(folder) ? folder : folderAbove(folder);
    std::optional<DiskRoom> disk = roomOf(destinationDisk);
    const std::optional<files::SearchRec> zip = from.entry(archive);
    const std::optional<QList<cd::ZipDeclared>> entries = disk && zip ? cd::zipDirectory(from, archive) : std::nullopt;
    if (!entries)
        return true; // the copy or the engine tells what is wrong
    // The copy stands beside the destination, on its disk but for a folder
    // mounted there; the copy's own check covers another disk.
    const std::optional<DiskRoom> copyDisk = roomOf(folderAbove(folder));
    const bool together = copyDisk && copyDisk->device == disk->device;
    const auto need = [&](bool survey) {
        qint64 sum = together ? blocksOf(zip->size, disk->block) : 0;
        for (const cd::ZipDeclared &entry : *entries) {
            const QString name = zip_.ExtrOptions.ExtrDirNames ? entry.name : files::extractFileName(entry.name);
            if (!survey || zip_.ExtrOptions.ExtrOverWrite || !targetExists(folder, name))
                sum = addClamped(sum, blocksOf(entry.size, disk->block));
        }
        return sum;
    };
    qint64 needed = need(false);
    if (needed > disk->available) {
        // Rarely reached, so only then is every target looked at: leftovers
        // of killed runs make room, and files the engine keeps need none.
        files::removeInstallLeftovers(folderAbove(folder));
        if (files::directoryExists(folder))
            zip_.RemoveLeftovers(folder);
        needed = need(true);
        if (const std::optional<DiskRoom> now = roomOf(destinationDisk))
            disk->available = now->available;
    }
    if (needed <= disk->available)
        return true;
    failure(QStringLiteral("%1: nichts entpackt: das Archiv und seine Dateien brauchen %2, das Laufwerk von %3 hat "
                           "%4 frei")
                .arg(archive, amount(needed), folder, amount(disk->available)));
    return false;
}

void Installer::copyOut(const cd::CdTree &from, const QString &archive, const QString &copied)
{
    progress_.showProgress();
    setLabel(archive);
    barKnown_ = false;
    setBar(0, 100, 0);
    const std::optional<files::SearchRec> entry = from.entry(archive);
    if (!entry)
        throw Error(inOutErrorText(2) + QStringLiteral(": ") + archive);
    const QString disk = folderAbove(copied);
    const qint64 free = files::freeSpace(disk);
    if (free >= 0 && entry->size > free) {
        static const QLocale german(QLocale::German, QLocale::Germany);
        throw Error(
            QStringLiteral("Datei %1 passt nicht auf das Laufwerk von %2: sie braucht %3 Bytes, frei sind %4 Bytes")
                .arg(archive, disk, german.toString(entry->size), german.toString(free)));
    }
    files::StepCopy copy(from.openFile(archive), copied, TransferSize);
    try {
        runCopy(copy, archive, copied);
        if (!copy.place())
            copyFailed(copy, archive, copied);
    } catch (const Error &) {
        // The copy is a hidden file of ours: what the player can act on is
        // the disk that did not take it.
        using Fault = files::StepCopy::Fault;
        if (copy.fault() != Fault::WriteTarget && copy.fault() != Fault::CreateTarget)
            throw;
        failBecause(QStringLiteral("Datei %1 kann nicht auf das Laufwerk von %2 kopiert werden").arg(archive, disk),
                    copy.error());
    }
}

} // namespace jk::menu
