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

QString escapeControls(const QString &name)
{
    QString escaped;
    escaped.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        switch (c.unicode()) {
        case u'\\': escaped += QLatin1StringView("\\\\"); break;
        case u'\n': escaped += QLatin1StringView("\\n"); break;
        case u'\t': escaped += QLatin1StringView("\\t"); break;
        case u'\r': escaped += QLatin1StringView("\\r"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else if (const int byte = files::sys::escapedByte(name, i); byte >= 0)
                escaped += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

} // namespace jk
