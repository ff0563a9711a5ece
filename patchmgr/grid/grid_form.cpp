/*
 * Converts a string grid to and from its textual form description. Reading parses the text, puts
 * the grid in its loading state and offers each property by name to the grid, column, title or
 * font code; a name that none of them takes ends in an error with its line. Writing walks the same
 * setting tables, so one entry serves both directions. Properties are applied in text order, so
 * counts have to come before the values that depend on them.
 */
#include "patchmgr/grid/grid_form.h"

#include "patchmgr/grid/form_text.h"
#include "patchmgr/grid/string_grid.h"
#include "platform/finally.h"

#include <array>
#include <functional>
#include <optional>

namespace jk::grid {

namespace {

// ---------------------------------------------------------------- names

const std::array<const char *, 9> AlignmentNames = {
    "caTopLeft",      "caTopRight",   "caTopCenter",   "caMiddleLeft",   "caMiddleRight",
    "caMiddleCenter", "caBottomLeft", "caBottomRight", "caBottomCenter",
};
// As with the alignment names above, the position is the enum ordinal: the codecs cast an index to
// the enum and index the array with the value. caMiddleCenter is 5 and stands at index 5.
const std::array<const char *, 2> DrawStyleNames = {"dsAutoDraw", "dsOwnerDraw"};
// Sets carry the bit beside the name, so the order here has no meaning; goFixedVertLine with
// goEditing makes 0x01 | 0x40 = 0x41.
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

// ---------------------------------------------------------------- values

// How a value of each type is read from and written to the text.
template <class T>
struct FormCodec;

// The general template has no definition, so a setting of a type without a specialisation fails to
// compile.
template <>
struct FormCodec<int> {
    static int read(const FormProperty &p) { return formInt(p); }
    static QString write(int value) { return QString::number(value); }
};

template <>
struct FormCodec<bool> {
    static bool read(const FormProperty &p) { return formBool(p); }
    static QString write(bool value) { return boolText(value); }
};

template <>
struct FormCodec<QString> {
    static QString read(const FormProperty &p) { return formText(p); }
    static QString write(const QString &value) { return quotedText(value); }
};

template <>
struct FormCodec<TColor> {
    static TColor read(const FormProperty &p)
    {
        // Only an identifier that fromName knows is accepted. Any other kind of value and an
        // unknown name reach the error below, which must not return because no value follows it.
        if (p.value.kind == FormValue::Ident)
            if (const std::optional<TColor> color = TColor::fromName(p.value.text))
                return *color;
        formError(p.line, QStringLiteral("%1 needs a colour").arg(p.name));
    }
    static QString write(TColor value) { return value.name(); }
};

template <>
struct FormCodec<TadCellAlignment> {
    static TadCellAlignment read(const FormProperty &p) { return TadCellAlignment(formEnum(p, AlignmentNames)); }
    static QString write(TadCellAlignment value) { return QLatin1String(AlignmentNames[value]); }
};

template <>
struct FormCodec<TadDrawStyle> {
    static TadDrawStyle read(const FormProperty &p) { return TadDrawStyle(formEnum(p, DrawStyleNames)); }
    static QString write(TadDrawStyle value) { return QLatin1String(DrawStyleNames[value]); }
};

template <>
struct FormCodec<TGridOptions> {
    static TGridOptions read(const FormProperty &p) { return TGridOptions(formSet(p, OptionNames)); }
    static QString write(TGridOptions value) { return setText(int(value), OptionNames); }
};

// ---------------------------------------------------------------- the grid's own settings

template <class T>
struct GridSetting {
    using Type = T;
    const char *name;
    T (TadStringGrid::*get)() const;
    void (TadStringGrid::*set)(T);
    std::optional<T> fallback; // written only when it differs; none: always written
};

using D = GridDefaults;
using G = TadStringGrid;
// In the order in which they are written and have to be read: the counts
// before the fixed counts, everything before the columns and sizes.
const auto GridSettings = std::make_tuple(
    GridSetting<TColor>{"Color", &G::Color, &G::SetColor, D::Color},
    GridSetting<int>{"ColCount", &G::ColCount, &G::SetColCount, std::nullopt},
    GridSetting<int>{"DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth, std::nullopt},
    GridSetting<int>{"DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight, D::DefaultRowHeight},
    GridSetting<TColor>{"FixedColor", &G::FixedColor, &G::SetFixedColor, D::FixedColor},
    GridSetting<int>{"FixedCols", &G::FixedCols, &G::SetFixedCols, D::FixedCols},
    GridSetting<int>{"RowCount", &G::RowCount, &G::SetRowCount, D::RowCount},
    GridSetting<int>{"FixedRows", &G::FixedRows, &G::SetFixedRows, D::FixedRows},
    GridSetting<int>{"GridLineWidth", &G::GridLineWidth, &G::SetGridLineWidth, D::GridLineWidth},
    GridSetting<TGridOptions>{"Options", &G::Options, &G::SetOptions, D::Options},
    GridSetting<bool>{"ParentFont", &G::ParentFont, &G::SetParentFont, true},
    GridSetting<bool>{"AutoHighlight", &G::AutoHighlight, &G::SetAutoHighlight, true},
    GridSetting<TColor>{"Highlight", &G::Highlight, &G::SetHighlight, std::nullopt},
    GridSetting<TColor>{"HighlightText", &G::HighlightText, &G::SetHighlightText, std::nullopt},
    GridSetting<bool>{"ShowDesignText", &G::ShowDesignText, &G::SetShowDesignText, true});

// ---------------------------------------------------------------- reading

[[noreturn]] void unknown(const FormProperty &p)
{
    formError(p.line, QStringLiteral("unknown property %1").arg(p.name));
}

// Font.Name = ... and friends; answers false for other names.
bool readFontProperty(TFont &font, const QString &name, const FormProperty &p)
{
    // name comes without its prefix, so the grid, column and title fonts share this code;
    // writeFont has to use the same four names.
    if (name == QLatin1String("Color"))
        font.SetColor(FormCodec<TColor>::read(p));
    else if (name == QLatin1String("Height"))
        font.SetHeight(formInt(p));
    else if (name == QLatin1String("Name"))
        font.SetName(formText(p));
    else if (name == QLatin1String("Style"))
        font.SetStyle(TFontStyles(formSet(p, StyleNames)));
    else
        return false;
    return true;
}

// Sets the described setting of owner that name names; answers false when
// none does.
template <class Owner, class Table>
bool readSetting(Owner &owner, const Table &table, const QString &name, const FormProperty &p)
{
    // The callback cannot stop the loop, so after a match found makes the remaining entries do
    // nothing.
    bool found = false;
    forEachSetting(table, [&](const auto &setting) {
        if (found || name != QLatin1String(setting.name))
            return;
        using T = typename std::decay_t<decltype(setting)>::Type;
        // The codec fails on a bad value before setSetting is called, so the owner keeps what it
        // had.
        owner.setSetting(setting, FormCodec<T>::read(p));
        found = true;
    });
    return found;
}

// Moves what follows the prefix into rest, and leaves rest untouched when the prefix does not
// match. Title.Font.Name loses Title. in readColumnProperty and Font. in readTitleProperty, so
// readFontProperty gets Name.
bool prefixed(const QString &name, QLatin1String prefix, QString &rest)
{
    if (!name.startsWith(prefix))
        return false;
    rest = name.mid(prefix.size());
    return true;
}

void readTitleProperty(TadColumnTitle &title, const QString &name, const FormProperty &p)
{
    QString rest;
    if (name == QLatin1String("Caption"))
        title.SetCaption(formText(p));
    else if (!readSetting(title, TitleSettings::All, name, p)
             && !(prefixed(name, QLatin1String("Font."), rest) && readFontProperty(title.Font(), rest, p)))
        unknown(p);
}

void readColumnProperty(TadColumn &column, const FormProperty &p)
{
    QString rest;
    // A name that starts with Title. goes to the title alone and is not tried as a column setting
    // when the title rejects it.
    if (prefixed(p.name, QLatin1String("Title."), rest))
        readTitleProperty(*column.Title(), rest, p);
    else if (!readSetting(column, ColumnSettings::All, p.name, p)
             && !(prefixed(p.name, QLatin1String("Font."), rest) && readFontProperty(column.Font(), rest, p)))
        unknown(p);
}

void readColumns(TadStringGrid &grid, const FormProperty &p)
{
    if (p.value.kind != FormValue::Items)
        formError(p.line, QStringLiteral("Columns needs a list of items"));
    // An earlier ColCount has already created columns through SetColCount; without clearing, the
    // items would be added behind them.
    grid.Columns()->Clear();
    for (const QList<FormProperty> &item : p.value.items) {
        TadColumn *column = grid.Columns()->Add();
        for (const FormProperty &property : item)
            readColumnProperty(*column, property);
    }
}

// Sets sizes by position. A shorter list is allowed and leaves the rest alone: three entries for
// four columns set indexes 0 to 2. A longer one fails before the first size is set, so set gets no
// index beyond the count.
void readSizes(const FormProperty &p, int count, const std::function<void(int, int)> &set)
{
    if (p.value.kind != FormValue::List)
        formError(p.line, QStringLiteral("%1 needs a list of numbers").arg(p.name));
    if (p.value.list.size() > count)
        formError(p.line, QStringLiteral("%1 holds more entries than the grid has").arg(p.name));
    for (int i = 0; i < p.value.list.size(); ++i)
        set(i, int(p.value.list[i]));
}

void readGridProperty(TadStringGrid &grid, const FormProperty &p)
{
    bool found = false;
    forEachSetting(GridSettings, [&](const auto &setting) {
        if (found || p.name != QLatin1String(setting.name))
            return;
        using T = typename std::decay_t<decltype(setting)>::Type;
        (grid.*setting.set)(FormCodec<T>::read(p));
        found = true;
    });
    if (found)
        return;
    QString rest;
    if (p.name == QLatin1String("Columns")) {
        readColumns(grid, p);
    } else if (p.name == QLatin1String("ColWidths")) {
        // The count is asked for at this moment, so the sizes have to follow ColCount and Columns
        // in the text.
        readSizes(p, grid.ColCount(), [&grid](int i, int w) { grid.SetColWidths(i, w); });
    } else if (p.name == QLatin1String("RowHeights")) {
        readSizes(p, grid.RowCount(), [&grid](int i, int h) { grid.SetRowHeights(i, h); });
    } else if (prefixed(p.name, QLatin1String("Font."), rest)) {
        // The grid's font is changed on a copy and handed back through SetFont, while TitleFont
        // below is edited in place. An unknown name fails before SetFont, leaving the font as it
        // was.
        TFont font = grid.Font();
        if (!readFontProperty(font, rest, p))
            unknown(p);
        grid.SetFont(font);
    } else if (!(prefixed(p.name, QLatin1String("TitleFont."), rest) && readFontProperty(grid.TitleFont(), rest, p))) {
        unknown(p);
    }
}

// ---------------------------------------------------------------- writing

void writeFont(FormWriter &w, int indent, const QString &prefix, const TFont &font)
{
    w.property(indent, prefix + "Color", font.Color().name());
    w.property(indent, prefix + "Height", QString::number(font.Height()));
    w.property(indent, prefix + "Name", quotedText(font.Name()));
    w.property(indent, prefix + "Style", setText(int(font.Style()), StyleNames));
}

// Writes each described setting that is assigned and differs from its default.
template <class Owner, class Table>
void writeSettings(FormWriter &w, const Owner &owner, const Table &table, TadColumnValues assigned,
                   const QString &prefix)
{
    forEachSetting(table, [&](const auto &setting) {
        using T = typename std::decay_t<decltype(setting)>::Type;
        const T value = owner.setting(setting);
        // fallback is a method of the owner here, not a constant as in GridSettings, so a default
        // can depend on the owner. A setting whose bit is clear is left out whatever its value.
        if (assigned.contains(setting.bit) && !(value == (owner.*setting.fallback)()))
            w.property(3, prefix + QLatin1String(setting.name), FormCodec<T>::write(value));
    });
}

void writeColumn(FormWriter &w, const TadColumn &column)
{
    const TadColumnValues assigned = column.AssignedValues();
    w.line(2, "item");
    writeSettings(w, column, ColumnSettings::All, assigned, QString());
    if (assigned.contains(cvFont))
        writeFont(w, 3, "Font.", column.Font());
    const TadColumnTitle &title = *column.Title();
    if (!title.Caption().isEmpty())
        w.property(3, "Title.Caption", quotedText(title.Caption()));
    writeSettings(w, title, TitleSettings::All, assigned, QStringLiteral("Title."));
    writeFont(w, 3, "Title.Font.", title.Font());
    w.line(2, "end");
}

// Writes all sizes or none, because the list is read back by position. With a fallback of 64, the
// sizes 64, 100, 64 are written as three entries, while 64, 64, 64 write nothing.
void writeSizes(FormWriter &w, const char *name, int count, int fallback, const std::function<int(int)> &size)
{
    QList<int> sizes;
    bool custom = false;
    for (int i = 0; i < count; ++i) {
        sizes.append(size(i));
        custom = custom || sizes.last() != fallback;
    }
    if (custom)
        w.sizes(1, name, sizes);
}

} // namespace

void readGridForm(TadStringGrid &grid, const QString &text)
{
    // The text is parsed and its class checked before the grid is touched, so an error up to there
    // leaves it as it was. A property that fails later leaves the ones before it applied.
    const FormObject object = parseFormObject(text);
    if (object.className != QLatin1String("TadStringGrid"))
        formError(object.classLine, QStringLiteral("class %1 is not TadStringGrid").arg(object.className));
    grid.BeginLoading();
    // Runs on an exception too, so a failed read does not leave the grid in its loading state, in
    // which DrawCell only fills the background.
    Finally end([&grid] { grid.EndLoading(); });
    grid.setObjectName(object.name);
    for (const FormProperty &property : object.properties)
        readGridProperty(grid, property);
}

QString writeGridForm(const TadStringGrid &grid)
{
    FormWriter w;
    // The object line needs a name, so a nameless grid is written as Grid and carries that name
    // after it is read back.
    const QString name = grid.objectName().isEmpty() ? QStringLiteral("Grid") : grid.objectName();
    w.line(0, QStringLiteral("object %1: TadStringGrid").arg(name));
    forEachSetting(GridSettings, [&](const auto &setting) {
        const auto value = (grid.*setting.get)();
        // Reading does not reset omitted settings, so leaving one out restores it only in a grid
        // that still has its default.
        if (!setting.fallback || !(value == *setting.fallback))
            w.property(1, QLatin1String(setting.name), FormCodec<std::decay_t<decltype(value)>>::write(value));
    });
    // The loop above has written ParentFont as false in this case, so it is read before the font
    // lines.
    if (!grid.ParentFont())
        writeFont(w, 1, "Font.", grid.Font());
    w.line(1, "Columns = <");
    for (int i = 0; i < grid.Columns()->Count(); ++i)
        writeColumn(w, *grid.Columns()->Items(i));
    w.line(1, ">");
    writeFont(w, 1, "TitleFont.", grid.TitleFont());
    // Sizes follow the counts and columns, since readSizes checks them against the counts.
    writeSizes(w, "ColWidths", grid.ColCount(), grid.DefaultColWidth(), [&grid](int i) { return grid.ColWidths(i); });
    writeSizes(w, "RowHeights", grid.RowCount(), grid.DefaultRowHeight(),
               [&grid](int i) { return grid.RowHeights(i); });
    w.line(0, "end");
    return w.text();
}

} // namespace jk::grid
