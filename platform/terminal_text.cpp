#include "terminal_text.h"

#include "file_sys.h"

#include <QFileDevice>
#include <QTextStream>

namespace jk {

QByteArray terminalBytes(const QString &text)
{
    return files::sys::encode(text);
}

void printLine(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = terminalBytes(line) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void printLine(QTextStream &stream, const QString &line)
{
    QIODevice *device = stream.device();
    if (!device) {
        stream << line << '\n';
        return;
    }
    // After what the stream holds, and out at once, as the stream's own lines go.
    stream.flush();
    device->write(terminalBytes(line) + '\n');
    if (auto *file = qobject_cast<QFileDevice *>(device))
        file->flush();
}

namespace {

// Appends the escape of a control character; false for any other.
bool appendControl(QString &to, char16_t c)
{
    switch (c) {
    case u'\n': to += QLatin1StringView("\\n"); return true;
    case u'\t': to += QLatin1StringView("\\t"); return true;
    case u'\r': to += QLatin1StringView("\\r"); return true;
    default:
        if (c >= 0x80 && c <= 0x9f) {
            // A C1 control, U+009B among them a one-character CSI to some
            // terminals; written as its two UTF-8 bytes, C2 and the code.
            to += QStringLiteral("\\xc2\\x%1").arg(c, 2, 16, QLatin1Char('0'));
            return true;
        }
        if (c >= 0x20 && c != 0x7f)
            return false;
        to += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        return true;
    }
}

} // namespace

QString escapeControls(const QString &name)
{
    QString escaped;
    escaped.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'\\')
            escaped += QLatin1StringView("\\\\");
        else if (appendControl(escaped, c.unicode()))
            continue;
        else if (const int byte = files::sys::escapedByte(name, i); byte >= 0)
            escaped += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

QString escapeMessage(const QString &message)
{
    QString escaped;
    escaped.reserve(message.size());
    for (const QChar c : message)
        if (!appendControl(escaped, c.unicode()))
            escaped += c;
    return escaped;
}

void printMessage(std::FILE *stream, const QString &message)
{
    printLine(stream, escapeMessage(message));
}

void printMessage(QTextStream &stream, const QString &message)
{
    printLine(stream, escapeMessage(message));
}

} // namespace jk
