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

// How a value of each type is read from the text.
template <class T>
struct FormCodec;

template <>
struct FormCodec<int> {
    static int read(const FormProperty &p) { return formInt(p); }
};

template <>
struct FormCodec<bool> {
    static bool read(const FormProperty &p) { return formBool(p); }
};

template <>
struct FormCodec<QString> {
    static QString read(const FormProperty &p) { return formText(p); }
};

template <>
struct FormCodec<TColor> {
    static TColor read(const FormProperty &p)
    {
        if (p.value.kind == FormValue::Ident)
            if (const std::optional<TColor> color = TColor::fromName(p.value.text))
                return *color;
        formError(p.line, QStringLiteral("%1 needs a colour").arg(p.name));
    }
};

template <>
struct FormCodec<TadCellAlignment> {
    static TadCellAlignment read(const FormProperty &p) { return TadCellAlignment(formEnum(p, AlignmentNames)); }
};

template <>
struct FormCodec<TadDrawStyle> {
    static TadDrawStyle read(const FormProperty &p) { return TadDrawStyle(formEnum(p, DrawStyleNames)); }
};

template <>
struct FormCodec<TGridOptions> {
    static TGridOptions read(const FormProperty &p) { return TGridOptions(formSet(p, OptionNames)); }
};

// ---------------------------------------------------------------- the grid's own settings

template <class T>
struct GridSetting {
    using Type = T;
    const char *name;
    void (TadStringGrid::*set)(T);
};

using G = TadStringGrid;
// The grid's own settings a description may hold, by name. A description
// gives the counts before the fixed counts, as a form designer writes them.
const auto GridSettings = std::make_tuple(
    GridSetting<TColor>{"Color", &G::SetColor}, GridSetting<int>{"ColCount", &G::SetColCount},
    GridSetting<int>{"DefaultColWidth", &G::SetDefaultColWidth},
    GridSetting<int>{"DefaultRowHeight", &G::SetDefaultRowHeight}, GridSetting<TColor>{"FixedColor", &G::SetFixedColor},
    GridSetting<int>{"FixedCols", &G::SetFixedCols}, GridSetting<int>{"RowCount", &G::SetRowCount},
    GridSetting<int>{"FixedRows", &G::SetFixedRows}, GridSetting<int>{"GridLineWidth", &G::SetGridLineWidth},
    GridSetting<TGridOptions>{"Options", &G::SetOptions}, GridSetting<bool>{"ParentFont", &G::SetParentFont},
    GridSetting<bool>{"AutoHighlight", &G::SetAutoHighlight}, GridSetting<TColor>{"Highlight", &G::SetHighlight},
    GridSetting<TColor>{"HighlightText", &G::SetHighlightText},
    GridSetting<bool>{"ShowDesignText", &G::SetShowDesignText});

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

} // namespace jk::grid
