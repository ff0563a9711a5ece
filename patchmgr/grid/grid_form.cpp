#include "patchmgr/grid/grid_form.h"

#include "patchmgr/grid/finally.h"
#include "patchmgr/grid/string_grid.h"
#include "platform/errors.h"

#include <QStringList>
#include <array>
#include <functional>
#include <map>

namespace jk::grid {

namespace {

// ---------------------------------------------------------------- names

const std::array<const char *, 9> AlignmentNames = {
    "caTopLeft",    "caTopRight",    "caTopCenter",    "caMiddleLeft",   "caMiddleRight",
    "caMiddleCenter", "caBottomLeft", "caBottomRight", "caBottomCenter",
};
const std::array<const char *, 2> DrawStyleNames = {"dsAutoDraw", "dsOwnerDraw"};
const std::array<std::pair<const char *, GridOption>, 7> OptionNames = {{
    {"goFixedVertLine", goFixedVertLine},
    {"goFixedHorzLine", goFixedHorzLine},
    {"goVertLine", goVertLine},
    {"goHorzLine", goHorzLine},
    {"goColSizing", goColSizing},
    {"goRowSelect", goRowSelect},
    {"goEditing", goEditing},
}};
const std::array<std::pair<const char *, FontStyleFlag>, 4> StyleNames = {{
    {"fsBold", fsBold},
    {"fsItalic", fsItalic},
    {"fsUnderline", fsUnderline},
    {"fsStrikeOut", fsStrikeOut},
}};

constexpr TGridOptions DefaultOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
constexpr int DefaultRowCount = 5;
constexpr int DefaultRowHeight = 24;
constexpr int DefaultFixed = 1;

// ---------------------------------------------------------------- reading

struct Token {
    enum Kind { Ident, Number, String, Symbol, End } kind = End;
    QString text;
    qint64 number = 0;
    int line = 0;
};

[[noreturn]] void fail(int line, const QString &what)
{
    throw Error(QStringLiteral("Invalid grid description in line %1: %2").arg(line).arg(what));
}

class Lexer {
public:
    explicit Lexer(const QString &text) : text_(text) {}

    Token next()
    {
        skipBlanks();
        Token token;
        token.line = line_;
        if (pos_ >= text_.size())
            return token;
        const QChar c = text_[pos_];
        if (c.isLetter() || c == '_' || c == '$')
            return word(token);
        if (c.isDigit() || (c == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1].isDigit()))
            return number(token);
        if (c == '\'' || c == '#')
            return string(token);
        if (QStringLiteral("=:[](),<>").contains(c)) {
            token.kind = Token::Symbol;
            token.text = c;
            ++pos_;
            return token;
        }
        fail(line_, QStringLiteral("unexpected character '%1'").arg(c));
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace()) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
    }

    Token word(Token &token)
    {
        const int start = pos_++;
        while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == '_' || text_[pos_] == '.'))
            ++pos_;
        token.kind = Token::Ident;
        token.text = text_.mid(start, pos_ - start);
        return token;
    }

    Token number(Token &token)
    {
        const int start = pos_++;
        while (pos_ < text_.size() && text_[pos_].isDigit())
            ++pos_;
        bool ok = false;
        token.kind = Token::Number;
        token.text = text_.mid(start, pos_ - start);
        token.number = token.text.toLongLong(&ok);
        if (!ok || token.number < INT_MIN || token.number > INT_MAX)
            fail(line_, QStringLiteral("number out of range"));
        return token;
    }

    // 'text' with '' for a quote, and #code for a single character,
    // concatenated without blanks: 'a'#13'b'.
    Token string(Token &token)
    {
        token.kind = Token::String;
        while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
            if (text_[pos_] == '#') {
                const int start = ++pos_;
                while (pos_ < text_.size() && text_[pos_].isDigit())
                    ++pos_;
                bool ok = false;
                const uint code = text_.mid(start, pos_ - start).toUInt(&ok);
                if (!ok || code > 0xffff)
                    fail(line_, QStringLiteral("bad character code"));
                token.text += QChar(char16_t(code));
                continue;
            }
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size() || text_[pos_] == '\n')
                    fail(line_, QStringLiteral("unterminated string"));
                if (text_[pos_] == '\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        token.text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                token.text += text_[pos_++];
            }
        }
        return token;
    }

    const QString &text_;
    int pos_ = 0;
    int line_ = 1;
};

struct Property;

struct Value {
    enum Kind { Ident, Number, String, Set, List, Items } kind = Ident;
    QString text;
    qint64 number = 0;
    QStringList set;
    QList<qint64> list;
    QList<QList<Property>> items;
};

struct Property {
    QString name;
    Value value;
    int line = 0;
};

class Parser {
public:
    explicit Parser(const QString &text) : lexer_(text) { advance(); }

    // object Name: Class ... end
    QList<Property> parseObject(QString &name)
    {
        expectWord("object");
        name = expectIdent();
        expectSymbol(":");
        const int line = token_.line;
        const QString cls = expectIdent();
        if (cls != QLatin1String("TadStringGrid"))
            fail(line, QStringLiteral("class %1 is not TadStringGrid").arg(cls));
        QList<Property> properties = parseProperties();
        expectWord("end");
        if (token_.kind != Token::End)
            fail(token_.line, QStringLiteral("text after the end of the object"));
        return properties;
    }

private:
    void advance() { token_ = lexer_.next(); }

    bool atWord(const char *word) const { return token_.kind == Token::Ident && token_.text == QLatin1String(word); }
    bool atSymbol(const char *symbol) const
    {
        return token_.kind == Token::Symbol && token_.text == QLatin1String(symbol);
    }

    void expectWord(const char *word)
    {
        if (!atWord(word))
            fail(token_.line, QStringLiteral("'%1' expected").arg(QLatin1String(word)));
        advance();
    }

    void expectSymbol(const char *symbol)
    {
        if (!atSymbol(symbol))
            fail(token_.line, QStringLiteral("'%1' expected").arg(QLatin1String(symbol)));
        advance();
    }

    QString expectIdent()
    {
        if (token_.kind != Token::Ident)
            fail(token_.line, QStringLiteral("name expected"));
        const QString text = token_.text;
        advance();
        return text;
    }

    QList<Property> parseProperties()
    {
        QList<Property> properties;
        while (token_.kind == Token::Ident && !atWord("end")) {
            Property property;
            property.line = token_.line;
            property.name = expectIdent();
            expectSymbol("=");
            property.value = parseValue();
            properties.append(property);
        }
        return properties;
    }

    Value parseValue()
    {
        Value value;
        switch (token_.kind) {
        case Token::Ident:
            value.kind = Value::Ident;
            value.text = token_.text;
            advance();
            return value;
        case Token::Number:
            value.kind = Value::Number;
            value.number = token_.number;
            advance();
            return value;
        case Token::String:
            value.kind = Value::String;
            value.text = token_.text;
            advance();
            return value;
        default:
            break;
        }
        if (atSymbol("["))
            return parseSet();
        if (atSymbol("("))
            return parseList();
        if (atSymbol("<"))
            return parseItems();
        fail(token_.line, QStringLiteral("value expected"));
    }

    Value parseSet()
    {
        Value value;
        value.kind = Value::Set;
        advance();
        while (!atSymbol("]")) {
            if (!value.set.isEmpty())
                expectSymbol(",");
            value.set.append(expectIdent());
        }
        advance();
        return value;
    }

    Value parseList()
    {
        Value value;
        value.kind = Value::List;
        advance();
        while (!atSymbol(")")) {
            if (token_.kind != Token::Number)
                fail(token_.line, QStringLiteral("number expected"));
            value.list.append(token_.number);
            advance();
        }
        advance();
        return value;
    }

    Value parseItems()
    {
        Value value;
        value.kind = Value::Items;
        advance();
        while (!atSymbol(">")) {
            expectWord("item");
            value.items.append(parseProperties());
            expectWord("end");
        }
        advance();
        return value;
    }

    Lexer lexer_;
    Token token_;
};

// ---------------------------------------------------------------- values

int toInt(const Property &p)
{
    if (p.value.kind != Value::Number)
        fail(p.line, QStringLiteral("%1 needs a number").arg(p.name));
    return int(p.value.number);
}

QString toText(const Property &p)
{
    if (p.value.kind != Value::String)
        fail(p.line, QStringLiteral("%1 needs a quoted text").arg(p.name));
    return p.value.text;
}

bool toBool(const Property &p)
{
    if (p.value.kind == Value::Ident && p.value.text == QLatin1String("True"))
        return true;
    if (p.value.kind == Value::Ident && p.value.text == QLatin1String("False"))
        return false;
    fail(p.line, QStringLiteral("%1 needs True or False").arg(p.name));
}

TColor toColor(const Property &p)
{
    if (p.value.kind == Value::Ident)
        if (const std::optional<TColor> color = TColor::fromName(p.value.text))
            return *color;
    fail(p.line, QStringLiteral("%1 needs a colour").arg(p.name));
}

template <std::size_t N>
int toEnum(const Property &p, const std::array<const char *, N> &names)
{
    if (p.value.kind == Value::Ident)
        for (std::size_t i = 0; i < N; ++i)
            if (p.value.text == QLatin1String(names[i]))
                return int(i);
    fail(p.line, QStringLiteral("%1 has no value %2").arg(p.name, p.value.text));
}

template <class Flag, std::size_t N>
int toSet(const Property &p, const std::array<std::pair<const char *, Flag>, N> &names)
{
    if (p.value.kind != Value::Set)
        fail(p.line, QStringLiteral("%1 needs a set").arg(p.name));
    int bits = 0;
    for (const QString &member : p.value.set) {
        bool found = false;
        for (const auto &[name, flag] : names)
            if (member == QLatin1String(name)) {
                bits |= int(flag);
                found = true;
            }
        if (!found)
            fail(p.line, QStringLiteral("%1 has no member %2").arg(p.name, member));
    }
    return bits;
}

// Font.Name = ... and friends; answers false for other names.
bool readFontProperty(TFont &font, const QString &name, const Property &p)
{
    if (name == QLatin1String("Color"))
        font.SetColor(toColor(p));
    else if (name == QLatin1String("Height"))
        font.SetHeight(toInt(p));
    else if (name == QLatin1String("Name"))
        font.SetName(toText(p));
    else if (name == QLatin1String("Style"))
        font.SetStyle(TFontStyles(toSet(p, StyleNames)));
    else
        return false;
    return true;
}

[[noreturn]] void unknown(const Property &p)
{
    fail(p.line, QStringLiteral("unknown property %1").arg(p.name));
}

void readTitleProperty(TadColumnTitle &title, const QString &name, const Property &p)
{
    if (name == QLatin1String("Alignment"))
        title.SetAlignment(TadCellAlignment(toEnum(p, AlignmentNames)));
    else if (name == QLatin1String("AllowClick"))
        title.SetAllowClick(toBool(p));
    else if (name == QLatin1String("Caption"))
        title.SetCaption(toText(p));
    else if (name == QLatin1String("Color"))
        title.SetColor(toColor(p));
    else if (name == QLatin1String("DrawStyle"))
        title.SetDrawStyle(TadDrawStyle(toEnum(p, DrawStyleNames)));
    else if (!(name.startsWith(QLatin1String("Font.")) && readFontProperty(title.Font(), name.mid(5), p)))
        unknown(p);
}

void readColumnProperty(TadColumn &column, const Property &p)
{
    const QString &name = p.name;
    if (name == QLatin1String("Alignment"))
        column.SetAlignment(TadCellAlignment(toEnum(p, AlignmentNames)));
    else if (name == QLatin1String("AutoExpand"))
        column.SetAutoExpand(toBool(p));
    else if (name == QLatin1String("Color"))
        column.SetColor(toColor(p));
    else if (name == QLatin1String("Ellipsis"))
        column.SetEllipsis(toBool(p));
    else if (name == QLatin1String("ReadOnly"))
        column.SetReadOnly(toBool(p));
    else if (name == QLatin1String("DrawStyle"))
        column.SetDrawStyle(TadDrawStyle(toEnum(p, DrawStyleNames)));
    else if (name == QLatin1String("Width"))
        column.SetWidth(toText(p));
    else if (name.startsWith(QLatin1String("Title.")))
        readTitleProperty(*column.Title(), name.mid(6), p);
    else if (!(name.startsWith(QLatin1String("Font.")) && readFontProperty(column.Font(), name.mid(5), p)))
        unknown(p);
}

void readColumns(TadStringGrid &grid, const Property &p)
{
    if (p.value.kind != Value::Items)
        fail(p.line, QStringLiteral("Columns needs a list of items"));
    grid.Columns()->Clear();
    for (const QList<Property> &item : p.value.items) {
        TadColumn *column = grid.Columns()->Add();
        for (const Property &property : item)
            readColumnProperty(*column, property);
    }
}

void readSizes(const Property &p, int count, const std::function<void(int, int)> &set)
{
    if (p.value.kind != Value::List)
        fail(p.line, QStringLiteral("%1 needs a list of numbers").arg(p.name));
    if (p.value.list.size() > count)
        fail(p.line, QStringLiteral("%1 holds more entries than the grid has").arg(p.name));
    for (int i = 0; i < p.value.list.size(); ++i)
        set(i, int(p.value.list[i]));
}

void readGridProperty(TadStringGrid &grid, const Property &p)
{
    using Setter = std::function<void(TadStringGrid &, const Property &)>;
    static const std::map<QString, Setter> setters = {
        {"Color", [](TadStringGrid &g, const Property &v) { g.SetColor(toColor(v)); }},
        {"ColCount", [](TadStringGrid &g, const Property &v) { g.SetColCount(toInt(v)); }},
        {"DefaultColWidth", [](TadStringGrid &g, const Property &v) { g.SetDefaultColWidth(toInt(v)); }},
        {"DefaultRowHeight", [](TadStringGrid &g, const Property &v) { g.SetDefaultRowHeight(toInt(v)); }},
        {"FixedColor", [](TadStringGrid &g, const Property &v) { g.SetFixedColor(toColor(v)); }},
        {"FixedCols", [](TadStringGrid &g, const Property &v) { g.SetFixedCols(toInt(v)); }},
        {"RowCount", [](TadStringGrid &g, const Property &v) { g.SetRowCount(toInt(v)); }},
        {"FixedRows", [](TadStringGrid &g, const Property &v) { g.SetFixedRows(toInt(v)); }},
        {"GridLineWidth", [](TadStringGrid &g, const Property &v) { g.SetGridLineWidth(toInt(v)); }},
        {"Options", [](TadStringGrid &g, const Property &v) { g.SetOptions(TGridOptions(toSet(v, OptionNames))); }},
        {"ParentFont", [](TadStringGrid &g, const Property &v) { g.SetParentFont(toBool(v)); }},
        {"AutoHighlight", [](TadStringGrid &g, const Property &v) { g.SetAutoHighlight(toBool(v)); }},
        {"Columns", readColumns},
        {"Highlight", [](TadStringGrid &g, const Property &v) { g.SetHighlight(toColor(v)); }},
        {"HighlightText", [](TadStringGrid &g, const Property &v) { g.SetHighlightText(toColor(v)); }},
        {"ShowDesignText", [](TadStringGrid &g, const Property &v) { g.SetShowDesignText(toBool(v)); }},
        {"ColWidths",
         [](TadStringGrid &g, const Property &v) {
             readSizes(v, g.ColCount(), [&g](int i, int w) { g.SetColWidths(i, w); });
         }},
        {"RowHeights",
         [](TadStringGrid &g, const Property &v) {
             readSizes(v, g.RowCount(), [&g](int i, int h) { g.SetRowHeights(i, h); });
         }},
    };
    if (const auto it = setters.find(p.name); it != setters.end()) {
        it->second(grid, p);
        return;
    }
    if (p.name.startsWith(QLatin1String("Font."))) {
        TFont font = grid.Font();
        if (readFontProperty(font, p.name.mid(5), p)) {
            grid.SetFont(font);
            return;
        }
    }
    if (p.name.startsWith(QLatin1String("TitleFont.")) && readFontProperty(grid.TitleFont(), p.name.mid(10), p))
        return;
    unknown(p);
}

// ---------------------------------------------------------------- writing

QString quoted(const QString &text)
{
    QString out;
    bool open = false;
    for (const QChar c : text) {
        if (c.unicode() < 32) {
            if (open)
                out += '\'';
            open = false;
            out += '#' + QString::number(c.unicode());
            continue;
        }
        if (!open)
            out += '\'';
        open = true;
        out += c == '\'' ? QStringLiteral("''") : QString(c);
    }
    if (open || out.isEmpty())
        out += out.isEmpty() ? QStringLiteral("''") : QStringLiteral("'");
    return out;
}

template <class Flag, std::size_t N>
QString setText(int bits, const std::array<std::pair<const char *, Flag>, N> &names)
{
    QStringList members;
    for (const auto &[name, flag] : names)
        if (bits & int(flag))
            members.append(QLatin1String(name));
    return '[' + members.join(QStringLiteral(", ")) + ']';
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

class Writer {
public:
    void line(int indent, const QString &text) { out_ += QString(indent * 2, ' ') + text + '\n'; }
    void property(int indent, const QString &name, const QString &value) { line(indent, name + " = " + value); }

    void font(int indent, const QString &prefix, const TFont &font)
    {
        property(indent, prefix + "Color", font.Color().name());
        property(indent, prefix + "Height", QString::number(font.Height()));
        property(indent, prefix + "Name", quoted(font.Name()));
        property(indent, prefix + "Style", setText(int(font.Style()), StyleNames));
    }

    void sizes(int indent, const QString &name, const QList<int> &values)
    {
        line(indent, name + " = (");
        for (int i = 0; i < values.size(); ++i)
            line(indent + 1, QString::number(values[i]) + (i + 1 == values.size() ? ")" : ""));
    }

    QString text() const { return out_; }

private:
    QString out_;
};

void writeTitle(Writer &w, const TadColumnTitle &title)
{
    const TadColumnValues set = title.Column()->AssignedValues();
    if (set.contains(cvTitleAlignment) && title.Alignment() != title.DefaultAlignment())
        w.property(3, "Title.Alignment", AlignmentNames[title.Alignment()]);
    if (set.contains(cvTitleAllowClick) && title.AllowClick() != title.DefaultAllowClick())
        w.property(3, "Title.AllowClick", boolText(title.AllowClick()));
    if (!title.Caption().isEmpty())
        w.property(3, "Title.Caption", quoted(title.Caption()));
    if (set.contains(cvTitleColor) && title.Color() != title.DefaultColor())
        w.property(3, "Title.Color", title.Color().name());
    if (set.contains(cvTitleDrawStyle) && title.DrawStyle() != title.DefaultDrawStyle())
        w.property(3, "Title.DrawStyle", DrawStyleNames[title.DrawStyle()]);
    w.font(3, "Title.Font.", title.Font());
}

void writeColumn(Writer &w, const TadColumn &column)
{
    const TadColumnValues set = column.AssignedValues();
    w.line(2, "item");
    if (set.contains(cvAlignment) && column.Alignment() != column.DefaultAlignment())
        w.property(3, "Alignment", AlignmentNames[column.Alignment()]);
    if (set.contains(cvAutoExpand) && column.AutoExpand() != column.DefaultAutoExpand())
        w.property(3, "AutoExpand", boolText(column.AutoExpand()));
    if (set.contains(cvColor) && column.Color() != column.DefaultColor())
        w.property(3, "Color", column.Color().name());
    if (set.contains(cvEllipsis) && column.Ellipsis() != column.DefaultEllipsis())
        w.property(3, "Ellipsis", boolText(column.Ellipsis()));
    if (set.contains(cvFont))
        w.font(3, "Font.", column.Font());
    if (set.contains(cvReadOnly) && column.ReadOnly() != column.DefaultReadOnly())
        w.property(3, "ReadOnly", boolText(column.ReadOnly()));
    if (set.contains(cvDrawStyle) && column.DrawStyle() != column.DefaultDrawStyle())
        w.property(3, "DrawStyle", DrawStyleNames[column.DrawStyle()]);
    writeTitle(w, *column.Title());
    if (set.contains(cvWidth) && column.Width() != column.DefaultWidth())
        w.property(3, "Width", quoted(column.Width()));
    w.line(2, "end");
}

} // namespace

void readGridForm(TadStringGrid &grid, const QString &text)
{
    QString name;
    const QList<Property> properties = Parser(text).parseObject(name);
    grid.BeginLoading();
    Finally end([&grid] { grid.EndLoading(); });
    grid.setObjectName(name);
    for (const Property &property : properties)
        readGridProperty(grid, property);
}

QString writeGridForm(const TadStringGrid &grid)
{
    Writer w;
    const QString name = grid.objectName().isEmpty() ? QStringLiteral("Grid") : grid.objectName();
    w.line(0, QStringLiteral("object %1: TadStringGrid").arg(name));
    if (grid.Color() != clWindow)
        w.property(1, "Color", grid.Color().name());
    w.property(1, "ColCount", QString::number(grid.ColCount()));
    w.property(1, "DefaultColWidth", QString::number(grid.DefaultColWidth()));
    if (grid.DefaultRowHeight() != DefaultRowHeight)
        w.property(1, "DefaultRowHeight", QString::number(grid.DefaultRowHeight()));
    if (grid.FixedColor() != clBtnFace)
        w.property(1, "FixedColor", grid.FixedColor().name());
    if (grid.FixedCols() != DefaultFixed)
        w.property(1, "FixedCols", QString::number(grid.FixedCols()));
    if (grid.RowCount() != DefaultRowCount)
        w.property(1, "RowCount", QString::number(grid.RowCount()));
    if (grid.FixedRows() != DefaultFixed)
        w.property(1, "FixedRows", QString::number(grid.FixedRows()));
    if (!grid.ParentFont())
        w.font(1, "Font.", grid.Font());
    if (grid.GridLineWidth() != 1)
        w.property(1, "GridLineWidth", QString::number(grid.GridLineWidth()));
    if (grid.Options() != DefaultOptions)
        w.property(1, "Options", setText(int(grid.Options()), OptionNames));
    if (!grid.ParentFont())
        w.property(1, "ParentFont", boolText(false));
    if (!grid.AutoHighlight())
        w.property(1, "AutoHighlight", boolText(false));
    w.line(1, "Columns = <");
    for (int i = 0; i < grid.Columns()->Count(); ++i)
        writeColumn(w, *grid.Columns()->Items(i));
    w.line(1, ">");
    w.property(1, "Highlight", grid.Highlight().name());
    w.property(1, "HighlightText", grid.HighlightText().name());
    if (!grid.ShowDesignText())
        w.property(1, "ShowDesignText", boolText(false));
    w.font(1, "TitleFont.", grid.TitleFont());
    QList<int> widths;
    bool customWidths = false;
    for (int i = 0; i < grid.ColCount(); ++i) {
        widths.append(grid.ColWidths(i));
        customWidths = customWidths || widths.last() != grid.DefaultColWidth();
    }
    if (customWidths)
        w.sizes(1, "ColWidths", widths);
    QList<int> heights;
    bool customHeights = false;
    for (int i = 0; i < grid.RowCount(); ++i) {
        heights.append(grid.RowHeights(i));
        customHeights = customHeights || heights.last() != grid.DefaultRowHeight();
    }
    if (customHeights)
        w.sizes(1, "RowHeights", heights);
    w.line(0, "end");
    return w.text();
}

} // namespace jk::grid
