/*
 * Reads registry export text into a RegHive and writes a hive back as such text. Parsing first
 * brings the input to checked UTF-8, then checks each line in one pass and gives every key its
 * range of source lines together with the function that decodes them. Decoding uses the same
 * Parser methods with an output to fill, so both passes accept the same syntax. Writing copies
 * source text for keys that still offer it and formats the others from their values.
 */
#include "reg_file.h"

#include "ascii_case.h"
#include "codepage.h"
#include "errors.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace jk {

namespace {

[[noreturn]] void damaged(const QString &fileName, qsizetype line, const QString &what)
{
    throw Error(QStringLiteral("Damaged registry file %1, line %2: %3").arg(fileName, QString::number(line), what));
}

QString decodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes, bool *ok)
{
    // Keep a U+FEFF inside the text as a character: only the file's own mark is dropped.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return text;
}

// The text as UTF-8, checked whole; only damaged text is decoded again line
// by line, to name the line. UTF-8 text is shared, not copied.
QByteArray utf8Text(const QByteArray &text, const QString &fileName)
{
    bool ok = true;
    // Only the little-endian UTF-16 mark is looked for; text without it has to be UTF-8.
    if (text.startsWith("\xff\xfe")) {
        if (text.size() % 2 != 0)
            damaged(fileName, 1, QStringLiteral("the text is not valid UTF-16"));
        const QString all = decodeStrict(QStringConverter::Utf16LE, QByteArrayView(text).sliced(2), &ok);
        if (!ok)
            damaged(fileName, 1, QStringLiteral("the text is not valid UTF-16"));
        return all.toUtf8();
    }
    QByteArrayView rest(text);
    if (rest.startsWith("\xef\xbb\xbf"))
        rest = rest.sliced(3);
    if (rest.isValidUtf8())
        return rest.size() == text.size() ? text : rest.toByteArray();
    // Leaves only through damaged(): the whole text has failed already, so some line fails here
    // too, and the last one is reported in any case. Cutting at '\n' cannot split a character,
    // because that byte is never part of a longer UTF-8 sequence.
    for (qsizetype lineNo = 1;; ++lineNo) {
        const qsizetype end = rest.indexOf('\n');
        decodeStrict(QStringConverter::Utf8, end < 0 ? rest : rest.first(end), &ok);
        if (!ok || end < 0)
            damaged(fileName, lineNo, QStringLiteral("the text is not valid UTF-8"));
        rest = rest.sliced(end + 1);
    }
}

// The first `c` from `p` before `end`, or null: sixteen bytes at a time,
// inline, as the lines and names it looks through are short.
const char *findByte(const char *p, const char *end, char c)
{
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(c);
    // Runs only while sixteen bytes remain, so the load never reads past the end. Bit k of the
    // mask stands for byte k: matches at bytes 3 and 9 give 0x208, whose three trailing zeros name
    // the first match.
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))
            return p + std::countr_zero(unsigned(found));
    }
#endif
    for (; p < end; ++p)
        if (*p == c)
            return p;
    return nullptr;
}

// Whether two backslashes stand side by side: sixteen bytes looked at in one
// step, the pairs across two steps too.
bool hasDoubledBackslash(QByteArrayView text)
{
    const char *p = text.data();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i backslash = _mm_set1_epi8('\\');
    unsigned before = 0; // a backslash ended the sixteen bytes before
    for (; text.size() - i >= 16; i += 16) {
        const auto found = unsigned(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), backslash)));
        // Backslashes at bytes 4 and 5 give the mask 0x30; shifted it is 0x18, and the common bit
        // 0x10 shows the pair. The second test joins the last byte of the previous step to the
        // first byte of this one.
        if ((found & (found >> 1)) != 0 || (before & found & 1) != 0)
            return true;
        before = found >> 15;
    }
#endif
    // The rest, with the byte before it.
    for (qsizetype k = std::max<qsizetype>(i, 1); k < text.size(); ++k)
        if (p[k] == '\\' && p[k - 1] == '\\')
            return true;
    return false;
}

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

QByteArrayView trimmed(QByteArrayView s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && isSpace(s[from]))
        ++from;
    while (to > from && isSpace(s[to - 1]))
        --to;
    return s.sliced(from, to - from);
}

// Each byte's value as a hex digit; 16 for a byte that is none.
constexpr std::array<quint8, 256> HexDigits = [] {
    std::array<quint8, 256> digits{};
    for (int c = 0; c < 256; ++c)
        digits[size_t(c)] = c >= '0' && c <= '9'   ? quint8(c - '0')
                            : c >= 'a' && c <= 'f' ? quint8(c - 'a' + 10)
                            : c >= 'A' && c <= 'F' ? quint8(c - 'A' + 10)
                                                   : 16;
    return digits;
}();

bool isHexDigit(char c)
{
    return HexDigits[static_cast<unsigned char>(c)] < 16;
}

int hexValue(char c)
{
    return HexDigits[static_cast<unsigned char>(c)];
}

bool isHexNumber(QByteArrayView s, qsizetype maxDigits)
{
    if (s.isEmpty() || s.size() > maxDigits)
        return false;
    for (char c : s) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

// Expects text that isHexNumber accepted with at most eight digits, which is what keeps the sum
// within 32 bits. "1f" gives 1 * 16 + 15 = 31.
quint32 hexNumber(QByteArrayView s)
{
    quint32 n = 0;
    for (char c : s)
        n = n * 16 + quint32(hexValue(c));
    return n;
}

// Declared ahead because run() hands its address to the keys, while its body needs the complete
// Parser.
void readSourceLines(QByteArrayView text, QList<RegValue> &values);

// Reads a hive's UTF-8 text in two ways: run() checks every line and
// indexes the keys, leaving their values in the text; readValues() decodes
// the values of one key's lines, which run() accepted before.
class Parser {
public:
    Parser(QByteArrayView text, const QString &rootName, const QString &fileName)
        : text_(text), rootName_(rootName.toUtf8()), fileName_(fileName)
    {}

    // `source` must be the very buffer that text_ views: the key paths and line ranges are stored
    // as offsets into it. Leaves the Parser spent, since the hive is moved out.
    RegHive run(const QByteArray &source)
    {
        hive_.reserve(source.size() / 96);
        bool headerSeen = false;
        RegKey *key = nullptr;
        qsizetype from = 0;
        QByteArrayView line;
        while (nextLine(line)) {
            line = trimmed(line);
            if (line.isEmpty())
                continue;
            // The header has to be the first line that is not blank; even a comment before it is
            // refused. Text with nothing but blank lines gives an empty hive.
            if (!headerSeen) {
                if (line != kHeader && line != kOldHeader)
                    fail(QStringLiteral("the header line is missing"));
                headerSeen = true;
            } else if (line[0] == ';') {
                continue;
            } else if (line[0] == '[') {
                // The previous key's range ends where this line starts, so comments and blank
                // lines above a section belong to the key before it.
                const QByteArrayView path = section(line);
                if (key)
                    key->addSourceLines(source, from, lineStart_, &readSourceLines);
                const qsizetype at = path.data() - source.constData();
                key = &hive_.ensureKeyInSource(source, at, at + path.size(), RegPathForm::Plain);
                // After a last line without a line break next_ is one past the size, which would
                // be no valid offset.
                from = std::min(next_, source.size());
            } else if (line[0] == '"' || line[0] == '@') {
                if (!key)
                    fail(QStringLiteral("value outside a key"));
                // No output: the value is only checked here, but a continued hex list still moves
                // the parser on over its further lines.
                value(line, nullptr);
            } else {
                fail(QStringLiteral("unrecognised line"));
            }
        }
        if (key)
            key->addSourceLines(source, from, source.size(), &readSourceLines);
        return std::move(hive_);
    }

    // Expects only the lines between two sections, without header or section lines, as run() cut
    // them out.
    void readValues(QList<RegValue> &values)
    {
        QByteArrayView line;
        while (nextLine(line)) {
            line = trimmed(line);
            if (line.isEmpty() || line[0] == ';')
                continue;
            RegValue v;
            value(line, &v);
            setRegValue(values, v);
        }
    }

private:
    static constexpr QByteArrayView kHeader = "Windows Registry Editor Version 5.00";
    static constexpr QByteArrayView kOldHeader = "REGEDIT4";

    [[noreturn]] void fail(const QString &what) const { damaged(fileName_, lineNo_, what); }

    // The next line without its line break (a carriage return before it
    // included); false after the last.
    bool nextLine(QByteArrayView &line)
    {
        // The test is `>` and not `>=` because the end of the text still counts as the start of a
        // line. "a\n" gives "a", then an empty line with next_ at 2, and only then false with
        // next_ at 3. This also lets empty text end the loop.
        if (next_ > text_.size())
            return false;
        lineStart_ = next_;
        const char *nl =
            next_ == text_.size() ? nullptr : findByte(text_.data() + next_, text_.data() + text_.size(), '\n');
        const qsizetype end = nl ? nl - text_.data() : text_.size();
        line = text_.sliced(next_, end - next_);
        if (line.endsWith('\r'))
            line.chop(1);
        next_ = end + 1;
        ++lineNo_;
        return true;
    }

    // The key's path below the root, checked.
    QByteArrayView section(QByteArrayView line) const
    {
        if (!line.endsWith(']'))
            fail(QStringLiteral("the key's closing bracket is missing"));
        const QByteArrayView full = line.sliced(1, line.size() - 2);
        // "[Root\A\B]" gives the root "Root" and the path "A\B".
        const qsizetype cut = full.indexOf('\\');
        const QByteArrayView root = cut < 0 ? full : full.first(cut);
        // Mostly spelled just as the root's name, which needs no folding.
        if (root != rootName_ && !asciiEqualNoCase(root, rootName_))
            fail(QStringLiteral("the key lies outside %1").arg(QString::fromUtf8(rootName_)));
        // The root key itself: an empty view that still points into the source, because run()
        // subtracts the buffer's start from its address. A default-made view would break that.
        if (cut < 0)
            return full.sliced(full.size());
        // An empty name: a backslash first, last or after another.
        const QByteArrayView path = full.sliced(cut + 1);
        if (path.isEmpty() || path.front() == '\\' || path.back() == '\\')
            fail(QStringLiteral("empty key name"));
        if (hasDoubledBackslash(path))
            fail(QStringLiteral("empty key name"));
        return path;
    }

    // Checks one value, and decodes it into `out` when given.
    void value(QByteArrayView line, RegValue *out)
    {
        qsizetype pos = 0;
        // "@" leaves the name empty, the same name that a pair of quotes with nothing between them
        // gives.
        if (line[0] == '@')
            pos = 1;
        else
            quoted(line, pos, out ? &out->name : nullptr);
        skipSpaces(line, pos);
        if (pos >= line.size() || line[pos] != '=')
            fail(QStringLiteral("'=' is missing"));
        ++pos;
        skipSpaces(line, pos);
        data(line, pos, out);
    }

    // Checks the data after "=", and decodes it into `v` when given.
    void data(QByteArrayView line, qsizetype pos, RegValue *v)
    {
        const QByteArrayView rest = line.sliced(pos);
        if (rest.startsWith('"')) {
            if (v)
                v->type = RegDataType::String;
            quoted(line, pos, v ? &v->text : nullptr);
            skipSpaces(line, pos);
            if (pos != line.size())
                fail(QStringLiteral("text after the closing quote"));
        } else if (asciiStartsWithNoCase(rest, "dword:")) {
            // Fewer than eight digits are accepted, so "dword:1f" reads as 31; writing pads it to
            // eight again.
            const QByteArrayView digits = trimmed(rest.sliced(6));
            if (!isHexNumber(digits, 8))
                fail(QStringLiteral("bad dword data"));
            if (v) {
                v->type = RegDataType::Integer;
                v->number = hexNumber(digits);
            }
        } else if (asciiStartsWithNoCase(rest, "hex:")) {
            if (v)
                v->type = RegDataType::Binary;
            hexBytes(rest.sliced(4), v ? &v->bytes : nullptr);
        } else if (asciiStartsWithNoCase(rest, "hex(")) {
            // In "hex(2):00" the bracket is at 5, the type is "2" and the bytes start at 7. The
            // checks run in this order so that nothing is sliced when the bracket is missing;
            // "hex():" fails as an empty number.
            const qsizetype close = rest.indexOf(')');
            if (close < 0 || !isHexNumber(rest.sliced(4, close - 4), 8) || close + 1 >= rest.size()
                || rest[close + 1] != ':')
                fail(QStringLiteral("bad value type"));
            if (v) {
                v->type = RegDataType::Unknown;
                v->rawType = hexNumber(rest.sliced(4, close - 4));
            }
            hexBytes(rest.sliced(close + 2), v ? &v->bytes : nullptr);
        } else if (rest == "-") {
            fail(QStringLiteral("a value deletion has no place in a stored hive"));
        } else {
            fail(QStringLiteral("unknown value type"));
        }
    }

    // Hex lists may go on over lines that end in a backslash.
    void hexBytes(QByteArrayView first, QByteArray *bytes)
    {
        // Errors name the line the list starts on, not the continuation line that reading has
        // reached by then.
        const qsizetype startLine = lineNo_;
        QByteArrayView list = trimmed(first);
        QByteArray joined;
        if (list.endsWith('\\')) {
            joined = list.toByteArray();
            // "01,02,\" followed by "  03" becomes "01,02,03". Both parts are trimmed first, so
            // blanks after the backslash do not end the list.
            while (joined.endsWith('\\')) {
                joined.chop(1);
                QByteArrayView more;
                if (!nextLine(more)) {
                    lineNo_ = startLine;
                    fail(QStringLiteral("the hex data ends with the file"));
                }
                joined += trimmed(more);
            }
            // From here the list is a view into `joined`, which must not change any more.
            list = joined;
        }
        // A list with nothing in it is valid and stands for zero bytes.
        if (trimmed(list).isEmpty())
            return;
        // Most lists are written as the system writes them, two digits and
        // a comma each; what is not goes through the general loop below.
        qsizetype at = 0;
        // "0a,ff" gives 10 at position 0 and 255 at position 3, where the list ends. Anything
        // else, a single digit or a blank, leaves `at` on the item that did not fit, and the loop
        // below goes on from there without repeating a byte.
        while (at + 2 <= list.size() && isHexDigit(list[at]) && isHexDigit(list[at + 1])
               && (at + 2 == list.size() || list[at + 2] == ',')) {
            if (bytes)
                bytes->append(char(hexValue(list[at]) * 16 + hexValue(list[at + 1])));
            if (at + 2 == list.size())
                return;
            at += 3;
        }
        for (;;) {
            qsizetype comma = at;
            while (comma < list.size() && list[comma] != ',')
                ++comma;
            if (comma == list.size())
                comma = -1;
            // Takes items of one digit and with blanks around them, such as "1, 2". After a
            // trailing comma the item is empty, so the list is refused.
            const QByteArrayView item = trimmed(list.sliced(at, (comma < 0 ? list.size() : comma) - at));
            if (!isHexNumber(item, 2)) {
                lineNo_ = startLine;
                fail(QStringLiteral("bad hex data"));
            }
            if (bytes)
                bytes->append(char(hexNumber(item)));
            if (comma < 0)
                return;
            at = comma + 1;
        }
    }

    // Reads a quoted text starting at pos (on the opening quote) into out,
    // when given, and leaves pos after the closing quote.
    void quoted(QByteArrayView line, qsizetype &pos, QString *out) const
    {
        // Collected as bytes and converted only at the closing quote. Runs are cut at quotes and
        // backslashes alone, so no character of several bytes is torn apart.
        QByteArray decoded;
        for (++pos; pos < line.size(); ++pos) {
            // Plain runs go whole.
            qsizetype run = pos;
            while (run < line.size() && line[run] != '"' && line[run] != '\\')
                ++run;
            if (out)
                decoded += line.sliced(pos, run - pos);
            pos = run;
            if (pos == line.size())
                break;
            if (line[pos] == '"') {
                ++pos;
                if (out)
                    *out = fromUtf8Piece(decoded);
                return;
            }
            // A backslash as the last byte has nothing to escape and counts as an unterminated
            // quote. Otherwise pos now stands on the escaped character, and the loop's own step
            // moves past it.
            if (++pos >= line.size())
                break;
            char c;
            switch (line[pos]) {
            case '\\': c = '\\'; break;
            case '"': c = '"'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case '0': c = '\0'; break;
            default: {
                // Decoded so that the message shows a whole character; one outside the basic plane
                // takes two QChars.
                const QString rest = fromUtf8Piece(line.sliced(pos));
                fail(QStringLiteral("unknown escape \\%1").arg(rest.left(rest.at(0).isHighSurrogate() ? 2 : 1)));
            }
            }
            if (out)
                decoded += c;
        }
        fail(QStringLiteral("unterminated quote"));
    }

    static void skipSpaces(QByteArrayView line, qsizetype &pos)
    {
        while (pos < line.size() && isSpace(line[pos]))
            ++pos;
    }

    QByteArrayView text_;
    QByteArray rootName_;
    // A reference, as text_ is a view: the caller keeps both alive while the Parser is in use.
    const QString &fileName_;
    qsizetype next_ = 0;      // where the next line starts
    qsizetype lineStart_ = 0; // where the current line starts
    qsizetype lineNo_ = 0;    // the current line's number, from 1
    RegHive hive_;
};

void readSourceLines(QByteArrayView text, QList<RegValue> &values)
{
    // No file or root name is known here, and none is needed: readValues() looks at no section
    // line, and its lines have passed run() before.
    static const QString none;
    Parser(text, none, none).readValues(values);
}

// The counterpart of Parser::quoted(): every escape written here must be one its switch knows, or
// the file could not be read back. Other characters go out unchanged.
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
    // Counted from the last line break, so the value's name and type prefix take up room on the
    // first line.
    qsizetype column = line.size() - (line.lastIndexOf(u'\n') + 1);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QString item = QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QChar(u'0'));
        if (i + 1 < bytes.size())
            item += u',';
        // After the eight characters of "x"=hex: a long list fits 22 bytes, 8 + 22 * 3 = 74, and
        // the next item would reach 77. Continued lines start at column 2 and fit 24. The
        // backslash is not counted. The first byte always stays beside the prefix, however long
        // the name is.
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
    // An empty name is written as "@", whichever way it was spelled when read.
    QString line = v.name.isEmpty() ? QStringLiteral("@") : quote(v.name);
    line += u'=';
    switch (v.type) {
    case RegDataType::String: line += quote(v.text); break;
    // Always eight digits: 31 becomes dword:0000001f.
    case RegDataType::Integer: line += QStringLiteral("dword:%1").arg(v.number, 8, 16, QChar(u'0')); break;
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
    // Kept in a local because the Parser only views it, and passed to run() as well so that the
    // offsets count from the same first byte.
    const QByteArray source = utf8Text(text, fileName);
    return Parser(source, rootName, fileName).run(source);
}

QByteArray formatRegText(const RegHive &hive, const QString &rootName)
{
    QByteArray out;
    // This receiver never refuses a piece, so the result needs no check.
    writeRegText(hive, rootName, [&](QByteArrayView piece) {
        out += piece;
        return true;
    });
    return out;
}

// Stops at the first piece that `write` refuses and returns false; what was passed on before stays
// written. A piece is to be used during the call, as the buffer behind it is filled again
// afterwards.
bool writeRegText(const RegHive &hive, const QString &rootName, const std::function<bool(QByteArrayView)> &write)
{
    constexpr qsizetype kPiece = 48 * 1024;
    const QByteArray root = rootName.toUtf8();
    QByteArray out;
    out.reserve(kPiece + 4096);
    out += "Windows Registry Editor Version 5.00\n\n";
    // Keys that stand in the file just as they would be written go out as
    // the file's own bytes, a run of neighbours at a time.
    QByteArrayView run;
    // Whatever waits in `out` comes before the run in the file, so it is written first. With no
    // run pending this does nothing and leaves `out` to grow.
    const auto flush = [&] {
        if (run.isEmpty())
            return true;
        const bool ok = (out.isEmpty() || write(out)) && write(run);
        out.resize(0);
        run = {};
        return ok;
    };
    for (const RegKey &key : hive.keys()) {
        if (const std::optional<QByteArrayView> text = key.sourceText(root)) {
            // Neighbours are recognised by address: when this key's text starts right where the
            // run ends, the run is just made longer and nothing is copied.
            if (!run.isEmpty() && run.data() + run.size() == text->data()) {
                run = QByteArrayView(run.data(), run.size() + text->size());
            } else {
                if (!flush())
                    return false;
                run = *text;
            }
            continue;
        }
        // The pending run has to leave before this key is added to `out`; flush() writes `out`
        // ahead of the run, which would put the keys in the wrong order.
        if (!flush())
            return false;
        out += '[';
        out += root;
        out += '\\';
        const qsizetype before = out.size();
        key.appendPath(out);
        // The root key adds no path, so the backslash goes again and "[Root]" remains.
        if (out.size() == before)
            out.chop(1);
        out += "]\n";
        // Unchanged keys keep their lines as read, comments included.
        if (const std::optional<QByteArrayView> lines = key.sourceLines()) {
            out += *lines;
            // Source that ended without a line break would otherwise run into the next key's
            // bracket.
            if (!lines->endsWith('\n'))
                out += "\n\n";
        } else {
            for (const RegValue &v : key.values()) {
                out += valueLine(v).toUtf8();
                out += '\n';
            }
            out += '\n';
        }
        // A threshold, not a limit: a piece is as large as the key that crosses it makes it.
        // resize(0) keeps the buffer for the next piece.
        if (out.size() >= kPiece) {
            if (!write(out))
                return false;
            out.resize(0);
        }
    }
    // A pending run takes `out` with it and leaves it empty, so nothing is written twice. For a
    // hive without keys this writes the header alone.
    return flush() && (out.isEmpty() || write(out));
}

} // namespace jk
