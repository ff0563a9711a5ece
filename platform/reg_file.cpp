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

// The whole text, strictly decoded. Only damaged text is decoded again line
// by line, to name the line.
QString decodeText(const QByteArray &text, const QString &fileName)
{
    bool ok = true;
    if (text.startsWith("\xff\xfe")) {
        if (text.size() % 2 != 0)
            damaged(fileName, 1, QStringLiteral("the text is not valid UTF-16"));
        QString all = decodeStrict(QStringConverter::Utf16LE, QByteArrayView(text).sliced(2), &ok);
        if (!ok)
            damaged(fileName, 1, QStringLiteral("the text is not valid UTF-16"));
        return all;
    }
    QByteArrayView rest(text);
    if (rest.startsWith("\xef\xbb\xbf"))
        rest = rest.sliced(3);
    QString all = decodeStrict(QStringConverter::Utf8, rest, &ok);
    if (ok)
        return all;
    for (qsizetype lineNo = 1;; ++lineNo) {
        const qsizetype end = rest.indexOf('\n');
        decodeStrict(QStringConverter::Utf8, end < 0 ? rest : rest.first(end), &ok);
        if (!ok || end < 0)
            damaged(fileName, lineNo, QStringLiteral("the text is not valid UTF-8"));
        rest = rest.sliced(end + 1);
    }
}

// Lines without their line break (a carriage return before it included).
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n');
        QStringView line = end < 0 ? text : text.first(end);
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.append(line);
        if (end < 0)
            return lines;
        text = text.sliced(end + 1);
    }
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

void readSourceLines(QStringView text, QList<RegValue> &values);

// Reads a hive's text in two ways: run() checks every line and indexes the
// keys, leaving their values in the text; readValues() decodes the values of
// one key's lines, which run() accepted before.
class Parser {
public:
    Parser(const QList<QStringView> &lines, const QString &rootName, const QString &fileName)
        : lines_(lines), rootName_(rootName), fileName_(fileName)
    {
    }

    RegHive run(const QString &text)
    {
        hive_.reserve(text.size() / 96);
        bool headerSeen = false;
        RegKey *key = nullptr;
        qsizetype from = 0;
        for (index_ = 0; index_ < lines_.size(); ++index_) {
            const QStringView line = lines_[index_].trimmed();
            if (line.isEmpty())
                continue;
            if (!headerSeen) {
                if (line != kHeader && line != kOldHeader)
                    fail(QStringLiteral("the header line is missing"));
                headerSeen = true;
            } else if (line.startsWith(u';')) {
                continue;
            } else if (line.startsWith(u'[')) {
                const QString path = section(line);
                if (key)
                    key->addSourceLines(text, from, offset(text, index_), &readSourceLines);
                key = &hive_.ensureKeyPath(path);
                from = offset(text, index_ + 1);
            } else if (line.startsWith(u'"') || line.startsWith(u'@')) {
                if (!key)
                    fail(QStringLiteral("value outside a key"));
                value(line, nullptr);
            } else {
                fail(QStringLiteral("unrecognised line"));
            }
        }
        if (key)
            key->addSourceLines(text, from, text.size(), &readSourceLines);
        return std::move(hive_);
    }

    void readValues(QList<RegValue> &values)
    {
        for (index_ = 0; index_ < lines_.size(); ++index_) {
            const QStringView line = lines_[index_].trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            RegValue v;
            value(line, &v);
            setRegValue(values, v);
        }
    }

private:
    [[noreturn]] void fail(const QString &what) const { damaged(fileName_, index_ + 1, what); }

    qsizetype offset(const QString &text, qsizetype lineIndex) const
    {
        return lineIndex < lines_.size() ? lines_[lineIndex].data() - text.constData() : text.size();
    }

    // The key's path below the root, checked.
    QString section(QStringView line) const
    {
        if (!line.endsWith(u']'))
            fail(QStringLiteral("the key's closing bracket is missing"));
        const QStringView full = line.sliced(1, line.size() - 2);
        const qsizetype cut = full.indexOf(u'\\');
        const QStringView root = cut < 0 ? full : full.first(cut);
        if (root.compare(rootName_, Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("the key lies outside %1").arg(rootName_));
        if (cut < 0)
            return {};
        const QStringView path = full.sliced(cut + 1);
        QChar before = u'\\';
        for (QChar c : path) {
            if (c == u'\\' && before == u'\\')
                fail(QStringLiteral("empty key name"));
            before = c;
        }
        if (before == u'\\')
            fail(QStringLiteral("empty key name"));
        return path.toString();
    }

    // Checks one value, and decodes it into `out` when given.
    void value(QStringView line, RegValue *out)
    {
        qsizetype pos = 0;
        if (line[0] == u'@')
            pos = 1;
        else
            quoted(line, pos, out ? &out->name : nullptr);
        skipSpaces(line, pos);
        if (pos >= line.size() || line[pos] != u'=')
            fail(QStringLiteral("'=' is missing"));
        ++pos;
        skipSpaces(line, pos);
        data(line, pos, out);
    }

    void data(QStringView line, qsizetype pos, RegValue *v)
    {
        RegValue scratch;
        if (!v)
            v = &scratch;
        const QStringView rest = line.sliced(pos);
        if (rest.startsWith(u'"')) {
            v->type = RegDataType::String;
            quoted(line, pos, v == &scratch ? nullptr : &v->text);
            skipSpaces(line, pos);
            if (pos != line.size())
                fail(QStringLiteral("text after the closing quote"));
        } else if (rest.startsWith(u"dword:", Qt::CaseInsensitive)) {
            const QStringView digits = rest.sliced(6).trimmed();
            if (!isHexNumber(digits, 8))
                fail(QStringLiteral("bad dword data"));
            v->type = RegDataType::Integer;
            v->number = digits.toUInt(nullptr, 16);
        } else if (rest.startsWith(u"hex:", Qt::CaseInsensitive)) {
            v->type = RegDataType::Binary;
            hexBytes(rest.sliced(4), v == &scratch ? nullptr : &v->bytes);
        } else if (rest.startsWith(u"hex(", Qt::CaseInsensitive)) {
            const qsizetype close = rest.indexOf(u')');
            if (close < 0 || !isHexNumber(rest.sliced(4, close - 4), 8) || close + 1 >= rest.size()
                || rest[close + 1] != u':')
                fail(QStringLiteral("bad value type"));
            const QStringView code = rest.sliced(4, close - 4);
            v->type = RegDataType::Unknown;
            v->rawType = code.toUInt(nullptr, 16);
            hexBytes(rest.sliced(close + 2), v == &scratch ? nullptr : &v->bytes);
        } else if (rest == u"-") {
            fail(QStringLiteral("a value deletion has no place in a stored hive"));
        } else {
            fail(QStringLiteral("unknown value type"));
        }
    }

    // Hex lists may go on over lines that end in a backslash.
    void hexBytes(QStringView first, QByteArray *bytes)
    {
        const qsizetype startIndex = index_;
        QStringView list = first.trimmed();
        QString joined;
        if (list.endsWith(u'\\')) {
            joined = list.toString();
            while (joined.endsWith(u'\\')) {
                joined.chop(1);
                if (index_ + 1 >= lines_.size()) {
                    index_ = startIndex;
                    fail(QStringLiteral("the hex data ends with the file"));
                }
                joined += lines_[++index_].trimmed();
            }
            list = joined;
        }
        if (list.trimmed().isEmpty())
            return;
        for (QStringView item : list.split(u',')) {
            item = item.trimmed();
            if (!isHexNumber(item, 2)) {
                index_ = startIndex;
                fail(QStringLiteral("bad hex data"));
            }
            if (bytes)
                bytes->append(char(item.toUInt(nullptr, 16)));
        }
    }

    // Reads a quoted text starting at pos (on the opening quote) into out,
    // when given, and leaves pos after the closing quote.
    void quoted(QStringView line, qsizetype &pos, QString *out) const
    {
        for (++pos; pos < line.size(); ++pos) {
            const QChar c = line[pos];
            if (c == u'"') {
                ++pos;
                return;
            }
            if (c != u'\\') {
                if (out)
                    *out += c;
                continue;
            }
            if (++pos >= line.size())
                break;
            QChar decoded;
            switch (line[pos].unicode()) {
            case u'\\': decoded = u'\\'; break;
            case u'"': decoded = u'"'; break;
            case u'n': decoded = u'\n'; break;
            case u'r': decoded = u'\r'; break;
            case u'0': decoded = QChar(0); break;
            default: fail(QStringLiteral("unknown escape \\%1").arg(line[pos]));
            }
            if (out)
                *out += decoded;
        }
        fail(QStringLiteral("unterminated quote"));
    }

    static void skipSpaces(QStringView line, qsizetype &pos)
    {
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
    }

    const QList<QStringView> &lines_;
    const QString &rootName_;
    const QString &fileName_;
    qsizetype index_ = 0;
    RegHive hive_;
};

void readSourceLines(QStringView text, QList<RegValue> &values)
{
    static const QString none;
    Parser(splitLines(text), none, none).readValues(values);
}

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
    const QString decoded = decodeText(text, fileName);
    const QList<QStringView> lines = splitLines(decoded);
    return Parser(lines, rootName, fileName).run(decoded);
}

QByteArray formatRegText(const RegHive &hive, const QString &rootName)
{
    QString out;
    qsizetype estimate = 64;
    for (const RegKey &key : hive.keys())
        estimate += key.path.size() + rootName.size() + 8 + (key.sourceLines() ? key.sourceLines()->size() : 64);
    out.reserve(estimate);
    out += kHeader + QStringLiteral("\n\n");
    for (const RegKey &key : hive.keys()) {
        out += u'[';
        out += rootName;
        if (!key.path.isEmpty()) {
            out += u'\\';
            out += key.path;
        }
        out += u"]\n";
        // Unchanged keys keep their lines as read, comments included.
        if (const std::optional<QStringView> lines = key.sourceLines()) {
            out += *lines;
            if (!lines->endsWith(u'\n'))
                out += u"\n\n";
            continue;
        }
        for (const RegValue &v : key.values()) {
            out += valueLine(v);
            out += u'\n';
        }
        out += u'\n';
    }
    return out.toUtf8();
}

} // namespace jk
