/*
 * Reads Wine's registry text in two passes. The first runs over the raw UTF-8 bytes, enters the
 * keys in a hive and notes which stretch of text holds a key's values; the second, readKeyLines,
 * is handed over as a callback and decodes one such stretch. Both passes must agree on what a
 * value line is and how it continues, or a stretch would be cut in the wrong place. Plain key
 * paths are used straight from the text, others go through unescape, as value names and strings
 * do.
 */
#include "wine_registry.h"

#include "reg_store.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace jk::wine {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QChar simpleEscape(QChar c)
{
    switch (c.unicode()) {
    case u'n': return u'\n';
    case u'r': return u'\r';
    case u't': return u'\t';
    case u'a': return QChar(7);
    case u'b': return QChar(8);
    case u'e': return QChar(27);
    case u'f': return QChar(12);
    case u'v': return QChar(11);
    default: return c; // \\, \", \[, \] and anything unknown stand for themselves
    }
}

// Decodes one escape starting after the backslash at text[i]; advances i.
QChar escaped(QStringView text, qsizetype &i)
{
    // The caller makes sure that a character follows the backslash.
    const QChar c = text[i++];
    if (c == u'x') {
        int value = 0, digits = 0;
        // Takes as many digits as follow, up to four: \x41 gives A, but \x41b is the single
        // character 0x41b. With no digit at all the x stands for itself.
        while (digits < 4 && i < text.size() && hexDigit(text[i]) >= 0) {
            value = value * 16 + hexDigit(text[i++]);
            ++digits;
        }
        return digits ? QChar(char16_t(value)) : c;
    }
    if (c >= u'0' && c <= u'7') {
        int value = c.unicode() - u'0';
        // Up to three octal digits, the first already in value: \101 goes 1, 8, 65, which is A.
        for (int digits = 1; digits < 3 && i < text.size() && text[i] >= u'0' && text[i] <= u'7'; ++digits)
            value = value * 8 + (text[i++].unicode() - u'0');
        return QChar(char16_t(value));
    }
    return simpleEscape(c);
}

// Reads hexadecimal bytes separated by commas. Empty parts are skipped, so a comma at the end does
// no harm and empty text gives no bytes with `ok` true. One bad part, or one above ff, discards
// everything.
QByteArray hexBytes(const QString &text, bool *ok)
{
    QByteArray bytes;
    *ok = true;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        bool good = false;
        const uint value = part.trimmed().toUInt(&good, 16);
        if (!good || value > 0xff) {
            *ok = false;
            return {};
        }
        bytes.append(char(value));
    }
    return bytes;
}

// Pairs the bytes as UTF-16 units, leaving out an odd last byte, and drops all zeros at the end,
// since stored strings may carry their terminator: on a little-endian machine 41,00,42,00,00,00
// gives AB.
QString utf16Text(const QByteArray &bytes)
{
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// "str(N):" or "hex(N):": the type code, and the data after the colon.
bool typedPrefix(const QString &data, const QString &word, quint32 *type, QString *rest)
{
    // The code in the brackets is hexadecimal, so hex(10): is type 16. `type` and `rest` may have
    // been written even when the result is false; they count only after true.
    if (!data.startsWith(word + u'('))
        return false;
    const qsizetype close = data.indexOf(QStringLiteral("):"));
    if (close < 0)
        return false;
    bool ok = false;
    *type = data.mid(word.size() + 1, close - word.size() - 1).toUInt(&ok, 16);
    *rest = data.mid(close + 2);
    return ok;
}

// Texts (1 plain, 2 with %VARIABLES%) read as strings: the game's tools read
// either kind with the same call.
RegValue textValue(const QString &name, const QString &text)
{
    RegValue v;
    v.name = name;
    v.type = RegDataType::String;
    v.text = text;
    return v;
}

// The start of the data decides its form, and nullopt makes the caller pass over the line.
// Whatever follows a closing quote is not looked at.
std::optional<RegValue> parseData(const QString &name, const QString &data)
{
    RegValue v;
    v.name = name;
    quint32 type = 0;
    QString rest;
    if (data.startsWith(u'"')) {
        qsizetype end = -1;
        const QString text = unescape(data, 1, u'"', &end);
        return end < 0 ? std::nullopt : std::optional(textValue(name, text));
    }
    if (typedPrefix(data, QStringLiteral("str"), &type, &rest) && rest.startsWith(u'"')) {
        qsizetype end = -1;
        const QString text = unescape(rest, 1, u'"', &end);
        if (end < 0)
            return std::nullopt;
        if (type == 1 || type == 2)
            return textValue(name, text);
        // A string of another type is kept raw: its UTF-16 units as bytes, without a terminator,
        // and the type code beside them.
        v.type = RegDataType::Unknown;
        v.rawType = type;
        v.bytes = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return v;
    }
    if (data.startsWith(QStringLiteral("dword:"))) {
        bool ok = false;
        v.type = RegDataType::Integer;
        // dword:0000000a gives 10; a stray character or more than 32 bits fails the conversion and
        // drops the value.
        v.number = data.mid(6).trimmed().toUInt(&ok, 16);
        return ok ? std::optional(v) : std::nullopt;
    }
    bool ok = false;
    if (data.startsWith(QStringLiteral("hex:"))) {
        v.type = RegDataType::Binary;
        v.bytes = hexBytes(data.mid(4), &ok);
        return ok ? std::optional(v) : std::nullopt;
    }
    if (typedPrefix(data, QStringLiteral("hex"), &type, &rest)) {
        const QByteArray bytes = hexBytes(rest, &ok);
        if (!ok)
            return std::nullopt;
        if (type == 1 || type == 2)
            return textValue(name, utf16Text(bytes));
        // hex(3) means the same as plain hex. Only an unknown type keeps its code, so that the
        // bytes can still be told apart by it.
        v.type = type == 3 ? RegDataType::Binary : RegDataType::Unknown;
        v.rawType = v.type == RegDataType::Unknown ? type : 0;
        v.bytes = bytes;
        return v;
    }
    return std::nullopt;
}

// One `"name"=data` or `@=data` line; nullopt for anything else.
std::optional<RegValue> parseValueLine(const QString &line)
{
    // An @ line has no name, so it stays empty. Otherwise the caller has seen the opening quote,
    // and pos ends just after the closing one: for "Size"=dword:0000000a that is 6, where the
    // equals sign must stand.
    QString name;
    qsizetype pos = 0;
    if (line.startsWith(u'@')) {
        pos = 1;
    } else {
        name = unescape(line, 1, u'"', &pos);
        if (pos < 0)
            return std::nullopt;
    }
    if (pos >= line.size() || line[pos] != u'=')
        return std::nullopt;
    return parseData(name, line.mid(pos + 1).trimmed());
}

// A key line's path as the hive indexes it: no leading or trailing
// backslash; nullopt when no key can have it.
std::optional<QString> keyPath(QString path)
{
    if (path.startsWith(u'\\'))
        path.remove(0, 1);
    if (path.endsWith(u'\\'))
        path.chop(1);
    if (path.isEmpty())
        return path;
    // Starting as if a backslash came before catches a second leading one, and the test after the
    // loop a second trailing one. Either would mean a key with an empty name.
    QChar before = u'\\';
    for (QChar c : std::as_const(path)) {
        if ((c == u'\\' && before == u'\\') || c == u'\n' || c == u'\r')
            return std::nullopt;
        before = c;
    }
    return before == u'\\' ? std::nullopt : std::optional(path);
}

// The views point into the text, which must outlive them. Text ending in a newline gives one empty
// line at the end.
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n');
        lines.append(end < 0 ? text : text.first(end));
        if (end < 0)
            return lines;
        text = text.sliced(end + 1);
    }
}

// A value line with the lines it goes on over: long binary data continues
// over lines ending in a backslash. Leaves n on the last line used.
QString continuedLine(const QList<QStringView> &lines, qsizetype &n, QStringView first)
{
    QString line = first.toString();
    // The joined line is tested again after each step, so a value can go on over many lines.
    // Asking for "=hex" keeps a string line that happens to end in a backslash from swallowing the
    // next one.
    while (line.endsWith(u'\\') && line.contains(QStringLiteral("=hex")) && n + 1 < lines.size()) {
        line.chop(1);
        line += lines[++n].trimmed();
    }
    return line;
}

bool isValueLine(QStringView line)
{
    return line.startsWith(u'"') || line.startsWith(u'@');
}
// The same test on raw bytes, for the first pass; the two must stay alike.
bool isValueLine(QByteArrayView line)
{
    return line.startsWith('"') || line.startsWith('@');
}

void readKeyLines(QByteArrayView bytes, QList<RegValue> &values)
{
    const QString text = QString::fromUtf8(bytes);
    const QList<QStringView> lines = splitLines(text);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QStringView line = lines[n].trimmed();
        if (!isValueLine(line))
            continue;
        // continuedLine moves n on, so the loop does not meet the continuation lines again. A line
        // that cannot be parsed adds nothing, and reading goes on with the next.
        if (const std::optional<RegValue> value = parseValueLine(continuedLine(lines, n, line)))
            setRegValue(values, *value);
    }
}

// A key line's path in its doubled-backslash form, when it is nothing but
// printable ASCII and doubled backslashes: checked, and with one leading and
// one trailing separator dropped, in place in the text. nullopt when the
// line needs the full unescaping; an empty `ok` when no key can have it.
struct PlainPath {
    // Byte offsets into the whole text, not into the line; `to` is one past the last byte.
    qsizetype from = 0, to = 0;
    bool ok = false;
};

// Walks to the closing bracket, taking backslashes in pairs so that half of one is never mistaken
// for an escape. `at` is the line's offset in the text: [Software\\A] at 100 gives 101 to 112.
std::optional<PlainPath> plainKeyPath(QByteArrayView line, qsizetype at)
{
    qsizetype i = 1;
    for (;;) {
        if (i >= line.size())
            return PlainPath{}; // no closing bracket
        const char c = line[i];
        if (c == ']')
            break;
        if (c == '\\') {
            if (i + 1 >= line.size() || line[i + 1] != '\\')
                return std::nullopt;
            i += 2;
            continue;
        }
        // Bytes outside ASCII need UTF-8 decoding first, so such a line goes the slow way.
        if (quint8(c) < 0x20 || quint8(c) >= 0x80)
            return std::nullopt;
        ++i;
    }
    QByteArrayView path = line.sliced(1, i - 1);
    qsizetype from = at + 1;
    if (path.startsWith("\\\\")) {
        path = path.sliced(2);
        from += 2;
    }
    if (path.endsWith("\\\\"))
        path.chop(2);
    // A separator is two bytes here, so four backslashes in a row enclose an empty name. This
    // refuses what keyPath refuses in a decoded path; the two checks belong together.
    const bool ok = !path.startsWith("\\\\") && !path.endsWith("\\\\") && !path.contains("\\\\\\\\");
    return PlainPath{from, from + path.size(), ok || path.isEmpty()};
}

} // namespace

// Without a closing character the text read so far is still returned, so callers must look at
// `end`. Reading "a\"b"=1 from position 1 gives a"b and an `end` of 6.
QString unescape(QStringView text, qsizetype from, QChar close, qsizetype *end)
{
    QString out;
    qsizetype i = from;
    while (i < text.size()) {
        // Plain runs are copied whole.
        qsizetype run = i;
        while (run < text.size() && text[run] != close && text[run] != u'\\')
            ++run;
        out.append(text.sliced(i, run - i));
        i = run;
        if (i == text.size())
            break;
        // The run stopped at the closing character or a backslash, so c is one of the two. A
        // backslash with nothing after it is kept as it is.
        const QChar c = text[i++];
        if (c == close) {
            *end = i;
            return out;
        }
        if (i < text.size())
            out += escaped(text, i);
        else
            out += c;
    }
    *end = -1;
    return out;
}

// Only the keys are read here, in the UTF-8 text as it is; a key's values
// are decoded from its lines when asked for, as a lookup needs few of a
// large file's keys.
RegHive parseSystemReg(const QByteArray &text)
{
    RegHive hive;
    hive.reserve(text.size() / 160);
    RegKey *key = nullptr;
    qsizetype from = 0;
    qsizetype next = 0;
    const auto nextLine = [&](QByteArrayView &line) {
        // After the last line `next` is one past the size, which ends the loop. A text ending in a
        // newline first yields one empty line, without a search over zero bytes.
        if (next > text.size())
            return false;
        const char *nl =
            next == text.size()
                ? nullptr
                : static_cast<const char *>(std::memchr(text.constData() + next, '\n', size_t(text.size() - next)));
        const qsizetype end = nl ? nl - text.constData() : text.size();
        line = QByteArrayView(text).sliced(next, end - next);
        next = end + 1;
        return true;
    };
    QByteArrayView line;
    while (nextLine(line)) {
        // Taken before trimming, as the previous key's stretch ends where this line begins.
        const qsizetype start = line.data() - text.constData();
        line = line.trimmed();
        if (line.startsWith('[')) {
            // The key gets its lines before another is entered, so the pointer need not outlast a
            // change of the hive. A refused header leaves it null, and the values below are
            // dropped, not given to the key above.
            if (key)
                key->addSourceLines(text, from, start, &readKeyLines);
            key = nullptr;
            // A header on the last line without a newline leaves `next` past the end, hence the
            // limit.
            from = std::min(next, text.size());
            const qsizetype at = line.data() - text.constData();
            if (const std::optional<PlainPath> plain = plainKeyPath(line, at)) {
                if (plain->ok)
                    key = &hive.ensureKeyInSource(text, plain->from, plain->to, RegPathForm::DoubledSlash);
                continue;
            }
            const QString decoded = QString::fromUtf8(line);
            qsizetype end = -1;
            const QString path = unescape(decoded, 1, u']', &end);
            if (const std::optional<QString> found = end < 0 ? std::nullopt : keyPath(path))
                key = &hive.ensureKeyPath(*found);
            continue;
        }
        // A value's continuation lines are never keys, whatever they start with.
        if (key && isValueLine(line) && line.endsWith('\\') && line.contains("=hex")) {
            QByteArray joined = line.toByteArray();
            QByteArrayView more;
            // Joins as continuedLine does, but only to find where the value ends; the joined bytes
            // are thrown away.
            while (joined.endsWith('\\') && nextLine(more)) {
                joined.chop(1);
                joined += more.trimmed();
            }
        }
    }
    if (key)
        key->addSourceLines(text, from, text.size(), &readKeyLines);
    return hive;
}

std::shared_ptr<const RegHive> machineHive(const QString &prefix)
{
    return cachedHive(prefix + QStringLiteral("/system.reg"), &parseSystemReg);
}

// The path as given is tried first and wins when both exist. Otherwise Software\A\B is looked up
// as Software\Wow6432Node\A\B. The result keeps the caller's letter case.
std::optional<QStringList> machineKeyPath(const RegHive &machine, const QStringList &segments)
{
    if (segments.isEmpty())
        return std::nullopt;
    if (machine.hasKey(segments))
        return segments;
    if (segments.size() < 2 || segments[0].compare(QStringLiteral("Software"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QStringList redirected = segments;
    redirected.insert(1, QStringLiteral("Wow6432Node"));
    if (machine.hasKey(redirected))
        return redirected;
    return std::nullopt;
}

} // namespace jk::wine
