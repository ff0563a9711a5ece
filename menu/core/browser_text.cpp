/*
 * Turns paths, dates and sizes into what the browser window shows, and finds and reads the
 * description texts beside the add-ons. Paths are cut with LastCharPos, whose 1-based result
 * serves both as a length for left() and as a start for mid(). A description takes two steps:
 * findDescriptionFile turns a wanted name into the spelling the CD has, then readDescription
 * decodes the file at that path for display.
 */
#include "menu/core/browser_text.h"

#include "menu/catalogue/file_listing.h"
#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file_sys.h"
#include "platform/files.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <cmath>
#include <cstring>

namespace jk::menu {

int LastCharPos(QChar c, const QString &text)
{
    return int(text.lastIndexOf(c)) + 1;
}

bool PathContains(const QString &text, const QString &word)
{
    return asciiUpper(text).contains(asciiUpper(word));
}

QString CapitalizeName(const QString &name)
{
    QString result = asciiLower(name);
    if (!result.isEmpty())
        result[0] = QChar(asciiUpperUnit(result[0].unicode()));
    return result;
}

QString chooseFileMask(const QString &folder)
{
    const bool gobs = PathContains(folder, QLatin1String(LevelWord)) && !PathContains(folder, QStringLiteral("SINGLE"));
    return gobs ? QStringLiteral("*.GOB") : QStringLiteral("*.ZIP");
}

QString folderName(const QString &folder)
{
    return folder.mid(LastCharPos(u'/', folder));
}

QString fileDescriptionName(const QString &fullPath)
{
    // In "/cd/ROBE.ZIP" the dot is at 9, so left(8) gives "/cd/ROBE". Without a dot, left(-1)
    // returns the whole string, and "README" becomes "README.txt".
    return fullPath.left(LastCharPos(u'.', fullPath) - 1) + QStringLiteral(".txt");
}

namespace {

QDateTime dateTimeOf(double fileDate, bool *midnight)
{
    // Rounding down, not towards zero, keeps the fraction at 0 or above for days before 1899-12-30
    // too: -1.25 is day -2 plus 0.75, which is 18:00. A value of 2.5 is 1900-01-01 12:00.
    const double days = std::floor(fileDate);
    // Rounding absorbs the binary error of the fraction. It can reach 86400, which addSecs carries
    // into the next day.
    const qint64 seconds = qint64(std::llround((fileDate - days) * 86400.0));
    *midnight = seconds == 0;
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    return QDateTime(date, QTime(0, 0)).addSecs(seconds);
}

} // namespace

QString fileDateText(double fileDate)
{
    bool midnight = false;
    const QDateTime when = dateTimeOf(fileDate, &midnight);
    const QString date = when.date().toString(QStringLiteral("dd.MM.yyyy"));
    return midnight ? date : date + u' ' + when.time().toString(QStringLiteral("HH:mm:ss"));
}

QString fileDateIso(double fileDate)
{
    bool midnight = false;
    return dateTimeOf(fileDate, &midnight).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString germanFileSize(qint32 size)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    return FormatFileSize(size, german);
}

QString findDescriptionFile(const cd::CdTree &tree, const QString &folder, const QString &name)
{
    return findDescriptionFile(tree, folder, QStringList{name});
}

QString findDescriptionFile(const cd::CdTree &tree, const QString &folder, const QStringList &names)
{
    QStringList wanted; // upper-cased in ASCII; empty for a name no file can have
    // A name that is refused still gets an empty slot, because names, wanted, found and exact
    // share one index.
    for (const QString &name : names)
        wanted << (name.isEmpty() || name.contains(u'/') ? QString() : asciiUpper(name));
    // The exact spelling of the first name wins and costs one look.
    if (!wanted.isEmpty() && !wanted.first().isEmpty() && cd::isFile(tree, cd::joinPath(folder, names.first())))
        return cd::joinPath(folder, names.first());
    // Otherwise one pass over the folder: an exact spelling first, of several
    // case variants the first in binary order, so the answer does not depend
    // on the listing order.
    const auto matches = [&](const QString &entry, qsizetype i) {
        // Comparing the lengths first spares upper-casing entries of another length.
        return !wanted[i].isEmpty() && entry.size() == wanted[i].size() && asciiUpper(entry) == wanted[i];
    };
    const auto fits = [&](const QString &entry) {
        for (qsizetype i = 0; i < wanted.size(); ++i)
            if (matches(entry, i))
                return true;
        return false;
    };
    QList<QByteArray> found(wanted.size());
    QList<bool> exact(wanted.size(), false);
    for (const files::SearchRec &entry : tree.entries(folder, fits)) {
        if (entry.attributes & files::Directory)
            continue;
        const QByteArray bytes = files::nativePath(entry.name);
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            if (exact[i] || !matches(entry.name, i))
                continue;
            exact[i] = entry.name == names[i];
            // With "ROBE.txt" wanted, "ROBE.TXT" beats "Robe.TXT" whichever is listed first, since
            // O is a lower byte than o. An exact spelling replaces either, and the test above then
            // keeps later entries out.
            if (exact[i] || found[i].isEmpty() || bytes < found[i])
                found[i] = bytes;
        }
    }
    // The order of the names decides, not the quality of the match: a case variant of the first
    // name beats an exact spelling of the second.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!found[i].isEmpty())
            return cd::joinPath(folder, files::sys::decode(found[i].constData()));
    return {};
}

QString readDescription(const cd::CdTree &tree, const QString &path)
{
    const files::FileHead head = tree.readHead(path, DescriptionLimit);
    QByteArray bytes = head.bytes;
    // DOS editors end a file with Ctrl+Z.
    const qsizetype eof = bytes.indexOf('\x1a');
    if (eof >= 0)
        bytes.truncate(eof);
    QString text = fromCp850(bytes);
    // Pairs have to go first; if single carriage returns were replaced before them, "A\r\nB" would
    // end up with two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // A Ctrl+Z among the bytes read has already ended the text, so what follows it is not reported
    // as left out.
    if (eof < 0 && head.leftOut() > 0) {
        static const QLocale german(QLocale::German, QLocale::Germany);
        if (!text.endsWith(u'\n'))
            text += u'\n';
        text += QStringLiteral("... (Rest der Datei ausgelassen: %1 Bytes)").arg(german.toString(head.leftOut()));
    }
    return text;
}

} // namespace jk::menu
