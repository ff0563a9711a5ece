// Lossless file names: UTF-8 where the bytes are UTF-8, one escape
// character per byte where they are not.

#include "codepage.h"
#include "file_sys.h"
#include "files.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace jk::files {

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Length of the valid UTF-8 sequence starting at `s`, 0 when it is not one.
int sequenceLength(const unsigned char *s, qsizetype left)
{
    const unsigned char c = s[0];
    int length;
    char32_t min;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    char32_t value = c & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

namespace sys {

QString decode(const char *name)
{
    const qsizetype size = qsizetype(std::strlen(name));
    const auto *bytes = reinterpret_cast<const unsigned char *>(name);
    QString result;
    result.reserve(size);
    qsizetype start = 0, i = 0;
    while (i < size) {
        const int length = sequenceLength(bytes + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        result += QString::fromUtf8(name + start, i - start);
        result += QChar(char16_t(EscapeBase + bytes[i]));
        start = ++i;
    }
    result += QString::fromUtf8(name + start, size - start);
    return result;
}

QByteArray encode(const QString &path)
{
    QByteArray result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        if (!isEscape(c))
            continue;
        // A lone escape, not half of a real pair (U+DC80.. are low surrogates).
        if (i > 0 && path.at(i - 1).isHighSurrogate())
            continue;
        result += QStringView(path).sliced(start, i - start).toUtf8();
        result += char(c - EscapeBase);
        start = i + 1;
    }
    // Most paths hold no escaped byte: one conversion then.
    if (start == 0)
        return path.toUtf8();
    result += QStringView(path).sliced(start).toUtf8();
    return result;
}

int escapedByte(const QString &name, qsizetype i)
{
    const char16_t c = name.at(i).unicode();
    return isEscape(c) && !(i > 0 && name.at(i - 1).isHighSurrogate()) ? int(c - EscapeBase) : -1;
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int openRegular(const QByteArray &path, struct stat *status, Blocking blocking)
{
    // Non-blocking, or opening a FIFO would wait for a writer.
    Fd fd(retry([&] { return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
    if (!fd.valid())
        return -1;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = ENOTSUP;
        return -1;
    }
    // O_NONBLOCK is the only status flag the open above set, so clearing all
    // of them spares asking for them first.
    if (blocking == Blocking::Restore && ::fcntl(fd.get(), F_SETFL, 0) != 0)
        return -1;
    if (status)
        *status = st;
    return fd.release();
}

QString openReason(int error)
{
    return error == ENOTSUP ? QStringLiteral("not a regular file") : reason(error);
}

} // namespace sys

QString displayName(const QString &name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (sys::escapedByte(shown, i) >= 0)
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

QString windows1252Name(const QString &name)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (const int byte = sys::escapedByte(name, i); byte >= 0)
            text += QChar(windows1252Unit((unsigned char)byte));
        else
            text += name.at(i);
    }
    return text;
}

} // namespace jk::files
