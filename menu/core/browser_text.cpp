#include "menu/core/browser_text.h"

#include "menu/catalogue/file_listing.h"
#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file_reader.h"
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
    const bool gobs = PathContains(folder, QStringLiteral("LEVEL")) && !PathContains(folder, QStringLiteral("SINGLE"));
    return gobs ? QStringLiteral("*.GOB") : QStringLiteral("*.ZIP");
}

QString folderName(const QString &folder)
{
    return folder.mid(LastCharPos(u'/', folder));
}

QString fileDescriptionName(const QString &fullPath)
{
    return fullPath.left(LastCharPos(u'.', fullPath) - 1) + QStringLiteral(".txt");
}

namespace {

QDateTime dateTimeOf(double fileDate, bool *midnight)
{
    const double days = std::floor(fileDate);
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

QString findDescriptionFile(const QString &folder, const QString &name)
{
    return findDescriptionFile(folder, QStringList{name});
}

QString findDescriptionFile(const QString &folder, const QStringList &names)
{
    const QString base = AddBackslash(folder);
    QList<QByteArray> wanted;
    QList<bool> exact;
    for (const QString &name : names) {
        const bool usable = !name.isEmpty() && !name.contains(u'/');
        wanted << (usable ? QFile::encodeName(name) : QByteArray());
        exact << (usable && files::fileExists(base + name));
    }
    // The exact spelling of the first name wins and costs one look.
    if (!exact.isEmpty() && exact.first())
        return base + names.first();
    // Otherwise one pass over the folder; of several case variants the first
    // in binary order, so the answer does not depend on the listing order.
    QList<QByteArray> found(wanted.size());
    files::sys::Dir dir(folder);
    while (const char *name = dir.valid() ? dir.next() : nullptr) {
        const size_t length = std::strlen(name);
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            if (!wanted[i].isEmpty() && asciiEqualNoCase(wanted[i], QByteArrayView(name, qsizetype(length)))
                && (found[i].isEmpty() || QByteArray(name) < found[i]))
                found[i] = QByteArray(name);
        }
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (exact[i])
            return base + names[i];
        if (found[i].isEmpty())
            continue;
        const QString path = base + files::sys::decode(found[i].constData());
        if (files::fileExists(path))
            return path;
    }
    return {};
}

QString readDescription(const QString &path)
{
    const files::FileHead head = files::readFileHead(path, DescriptionLimit);
    QByteArray bytes = head.bytes;
    // DOS editors end a file with Ctrl+Z.
    const qsizetype eof = bytes.indexOf('\x1a');
    if (eof >= 0)
        bytes.truncate(eof);
    QString text = fromCp850(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (eof < 0 && head.leftOut() > 0) {
        static const QLocale german(QLocale::German, QLocale::Germany);
        if (!text.endsWith(u'\n'))
            text += u'\n';
        text += QStringLiteral("... (Rest der Datei ausgelassen: %1 Bytes)").arg(german.toString(head.leftOut()));
    }
    return text;
}

} // namespace jk::menu
