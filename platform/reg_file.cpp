#include "reg_file.h"

#include "errors.h"

#include <QStringDecoder>

namespace jk {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kOldHeader = QStringLiteral("REGEDIT4");

[[noreturn]] void damaged(const QString &fileName, qsizetype line, const QString &what)
{
    throw Error(QStringLiteral("Damaged registry file %1, line %2: %3")
                    .arg(fileName, QString::number(line), what));
}

QString decodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes, bool *ok)
{
    // Keep a U+FEFF inside the text as a character: only the file's own mark is dropped.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return text;
}

QStringList decodeLines(const QByteArray &text, const QString &fileName)
{
    QStringList lines;
    bool ok = true;
    if (text.startsWith("\xff\xfe")) {
        if (text.size() % 2 != 0)
            damaged(fileName, 1, QStringLiteral("the text is not valid UTF-16"));
        const QString all = decodeStrict(QStringConverter::Utf16LE, QByteArrayView(text).sliced(2), &ok);
        if (!ok)
            damaged(fileName, 1, QStringLiteral("the text is not valid UTF-16"));
        lines = all.split(u'\n');
    } else {
        QByteArrayView rest(text);
        if (rest.startsWith("\xef\xbb\xbf"))
            rest = rest.sliced(3);
        for (qsizetype lineNo = 1;; ++lineNo) {
            const qsizetype end = rest.indexOf('\n');
            lines.append(decodeStrict(QStringConverter::Utf8, end < 0 ? rest : rest.first(end), &ok));
            if (!ok)
                damaged(fileName, lineNo, QStringLiteral("the text is not valid UTF-8"));
            if (end < 0)
                break;
            rest = rest.sliced(end + 1);
        }
    }
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isHexNumber(QStringView s, qsizetype maxDigits)
{
    if (s.isEmpty() || s.size() > maxDigits)
        return false;
    for (QChar c : s) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

class Parser {
public:
    Parser(const QStringList &lines, const QString &rootName, const QString &fileName)
        : lines_(lines), rootName_(rootName), fileName_(fileName)
    {
    }

    RegHive run()
    {
        bool headerSeen = false;
        for (index_ = 0; index_ < lines_.size(); ++index_) {
            const QString line = lines_[index_].trimmed();
            if (line.isEmpty())
                continue;
            if (!headerSeen) {
                if (line != kHeader && line != kOldHeader)
                    fail(QStringLiteral("the header line is missing"));
                headerSeen = true;
            } else if (line.startsWith(u';')) {
                continue;
            } else if (line.startsWith(u'[')) {
                section(line);
            } else if (line.startsWith(u'"') || line.startsWith(u'@')) {
                value(line);
            } else {
                fail(QStringLiteral("unrecognised line"));
            }
        }
        return std::move(hive_);
    }

private:
    [[noreturn]] void fail(const QString &what) const { damaged(fileName_, index_ + 1, what); }

    void section(const QString &line)
    {
        if (!line.endsWith(u']'))
            fail(QStringLiteral("the key's closing bracket is missing"));
        QStringList segments = line.mid(1, line.size() - 2).split(u'\\');
        if (segments.first().compare(rootName_, Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("the key lies outside %1").arg(rootName_));
        segments.removeFirst();
        for (const QString &s : segments) {
            if (s.isEmpty())
                fail(QStringLiteral("empty key name"));
        }
        hive_.ensureKey(segments);
        current_ = segments;
        inKey_ = true;
    }

    void value(const QString &line)
    {
        if (!inKey_)
            fail(QStringLiteral("value outside a key"));
        qsizetype pos = 0;
        RegValue v;
        if (line[0] == u'@')
            pos = 1;
        else
            v.name = quoted(line, pos);
        skipSpaces(line, pos);
        if (pos >= line.size() || line[pos] != u'=')
            fail(QStringLiteral("'=' is missing"));
        ++pos;
        skipSpaces(line, pos);
        data(line, pos, v);
        hive_.findKey(current_)->setValue(v);
    }

    void data(const QString &line, qsizetype pos, RegValue &v)
    {
        const QStringView rest = QStringView(line).sliced(pos);
        if (rest.startsWith(u'"')) {
            v.type = RegDataType::String;
            v.text = quoted(line, pos);
            skipSpaces(line, pos);
            if (pos != line.size())
                fail(QStringLiteral("text after the closing quote"));
        } else if (rest.startsWith(u"dword:", Qt::CaseInsensitive)) {
            const QStringView digits = rest.sliced(6).trimmed();
            if (!isHexNumber(digits, 8))
                fail(QStringLiteral("bad dword data"));
            v.type = RegDataType::Integer;
            v.number = digits.toUInt(nullptr, 16);
        } else if (rest.startsWith(u"hex:", Qt::CaseInsensitive)) {
            v.type = RegDataType::Binary;
            v.bytes = hexBytes(rest.sliced(4));
        } else if (rest.startsWith(u"hex(", Qt::CaseInsensitive)) {
            const qsizetype close = rest.indexOf(u')');
            if (close < 0 || !isHexNumber(rest.sliced(4, close - 4), 8) || close + 1 >= rest.size()
                || rest[close + 1] != u':')
                fail(QStringLiteral("bad value type"));
            const QStringView code = rest.sliced(4, close - 4);
            v.type = RegDataType::Unknown;
            v.rawType = code.toUInt(nullptr, 16);
            v.bytes = hexBytes(rest.sliced(close + 2));
        } else if (rest == u"-") {
            fail(QStringLiteral("a value deletion has no place in a stored hive"));
        } else {
            fail(QStringLiteral("unknown value type"));
        }
    }

    // Hex lists may go on over lines that end in a backslash.
    QByteArray hexBytes(QStringView first)
    {
        const qsizetype startIndex = index_;
        QString list = first.trimmed().toString();
        while (list.endsWith(u'\\')) {
            list.chop(1);
            if (index_ + 1 >= lines_.size()) {
                index_ = startIndex;
                fail(QStringLiteral("the hex data ends with the file"));
            }
            list += lines_[++index_].trimmed();
        }
        QByteArray bytes;
        if (list.trimmed().isEmpty())
            return bytes;
        for (QStringView item : QStringView(list).split(u',')) {
            item = item.trimmed();
            if (!isHexNumber(item, 2)) {
                index_ = startIndex;
                fail(QStringLiteral("bad hex data"));
            }
            bytes.append(char(item.toUInt(nullptr, 16)));
        }
        return bytes;
    }

    // Reads a quoted text starting at pos (on the opening quote) and leaves
    // pos after the closing one.
    QString quoted(const QString &line, qsizetype &pos) const
    {
        QString out;
        for (++pos; pos < line.size(); ++pos) {
            const QChar c = line[pos];
            if (c == u'"') {
                ++pos;
                return out;
            }
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (++pos >= line.size())
                break;
            switch (line[pos].unicode()) {
            case u'\\': out += u'\\'; break;
            case u'"': out += u'"'; break;
            case u'n': out += u'\n'; break;
            case u'r': out += u'\r'; break;
            case u'0': out += QChar(0); break;
            default: fail(QStringLiteral("unknown escape \\%1").arg(line[pos]));
            }
        }
        fail(QStringLiteral("unterminated quote"));
    }

    static void skipSpaces(const QString &line, qsizetype &pos)
    {
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
    }

    const QStringList &lines_;
    const QString &rootName_;
    const QString &fileName_;
    qsizetype index_ = 0;
    RegHive hive_;
    QStringList current_;
    bool inKey_ = false;
};

QString quote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case 0: out += u"\\0"; break;
        default: out += c;
        }
    }
    out += u'"';
    return out;
}

// Wrapped like the system's own export, so long binaries stay readable.
void appendHexList(QString &line, const QByteArray &bytes)
{
    constexpr qsizetype kWidth = 76;
    qsizetype column = line.size() - (line.lastIndexOf(u'\n') + 1);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QString item = QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QChar(u'0'));
        if (i + 1 < bytes.size())
            item += u',';
        if (i > 0 && column + item.size() > kWidth) {
            line += u"\\\n  ";
            column = 2;
        }
        line += item;
        column += item.size();
    }
}

QString valueLine(const RegValue &v)
{
    QString line = v.name.isEmpty() ? QStringLiteral("@") : quote(v.name);
    line += u'=';
    switch (v.type) {
    case RegDataType::String:
        line += quote(v.text);
        break;
    case RegDataType::Integer:
        line += QStringLiteral("dword:%1").arg(v.number, 8, 16, QChar(u'0'));
        break;
    case RegDataType::Binary:
        line += u"hex:";
        appendHexList(line, v.bytes);
        break;
    case RegDataType::Unknown:
        line += QStringLiteral("hex(%1):").arg(v.rawType, 0, 16);
        appendHexList(line, v.bytes);
        break;
    }
    return line;
}

} // namespace

RegHive parseRegText(const QByteArray &text, const QString &rootName, const QString &fileName)
{
    const QStringList lines = decodeLines(text, fileName);
    return Parser(lines, rootName, fileName).run();
}

QByteArray formatRegText(const RegHive &hive, const QString &rootName)
{
    QString out = kHeader + QStringLiteral("\n\n");
    for (const RegKey &key : hive.keys()) {
        out += u'[' + rootName;
        if (!key.path.isEmpty())
            out += u'\\' + key.path;
        out += u"]\n";
        for (const RegValue &v : key.values)
            out += valueLine(v) + u'\n';
        out += u'\n';
    }
    return out.toUtf8();
}

} // namespace jk
