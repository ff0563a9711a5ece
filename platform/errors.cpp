/*
 * Carries failure messages as exceptions and finishes them for display.
 */
#include "errors.h"

namespace jk {

// The text is kept as UTF-8 too, so the pointer from what() lives as long as the exception.
Error::Error(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

InOutError::InOutError(int code) : Error(inOutErrorText(code)), code_(code) {}

QString inOutErrorText(int code)
{
    switch (code) {
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Invalid filename");
    case 4: return QStringLiteral("Too many open files");
    case 5: return QStringLiteral("File access denied");
    default: return QStringLiteral("I/O error %1").arg(code);
    }
}

QString errorText(const QString &message)
{
    // "Done!" stays as it is, while "Retry?" becomes "Retry?.".
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

} // namespace jk
