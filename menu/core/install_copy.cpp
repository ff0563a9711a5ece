// The installer's GOB copy: the bar moves by 8192-byte blocks, and a
// temporary file beside the target replaces it only when every byte is
// written and the source is seen unchanged (its size and modification time
// as they were when it was opened), so a failed reinstall leaves the
// earlier copy whole and a source changed meanwhile is no copy. The bytes
// move sixteen blocks at a time: the bar shows the same positions, and the
// copy keeps pace with the system's own.

#include "menu/core/installer.h"

#include "platform/errors.h"
#include "platform/file_step_copy.h"
#include "platform/files.h"

#include <QDir>
#include <algorithm>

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

} // namespace

void Installer::copyWithProgress(const QString &source, const QString &target)
{
    using Fault = files::StepCopy::Fault;
    progress_.showProgress();
    QString full = expandTarget(target);
    setLabel(source + QStringLiteral("->") + full);

    if (const int code = files::reachCode(source))
        throw Error(inOutErrorText(code) + QStringLiteral(": ") + source);
    barKnown_ = false; // the reset shows even when the bar already reads 0
    setBar(0, 100, 0);
    if (files::directoryExists(full))
        full = (full.endsWith(u'/') ? full : full + u'/') + files::extractFileName(source);

    files::StepCopy copy(source, full, TransferSize);
    const auto failed = [&] {
        switch (copy.fault()) {
        case Fault::OpenSource: fail("Datei %1 kann nicht geöffnet werden", source);
        case Fault::ReadSource: fail("Datei %1 kann nicht gelesen werden", source);
        case Fault::WriteTarget: fail("Datei %1 kann nicht geschrieben werden", full);
        case Fault::SourceChanged: fail("Datei %1 wurde während des Kopierens verändert", source);
        case Fault::CreateTarget:
        case Fault::None: break;
        }
        fail("Datei %1 kann nicht erstellt werden", full);
    };
    if (copy.fault() != Fault::None)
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
    if (!copy.commit())
        failed();
    setBar(min_, max_, 0);
    setLabel(QString());
}

} // namespace jk::menu
