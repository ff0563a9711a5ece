/*
 * Holds per-column and per-title settings that follow the grid until they are assigned, and tells
 * the grid when they change. One set of bits in the column records what is assigned, for the
 * column and its title alike; an unassigned setting is read from its fallback. Changes travel from
 * title to column to collection, whose Update turns them into a repaint or a grid message. Updates
 * can be nested, and notices are held back until the outermost one ends. Nothing is sent while the
 * grid is loading.
 */
#include "patchmgr/grid/columns.h"

#include "patchmgr/grid/grid_messages.h"
#include "patchmgr/grid/string_grid.h"
#include "patchmgr/grid/text_measure.h"
#include "platform/errors.h"
#include "platform/finally.h"

#include <limits>

namespace jk::grid {

// Reads leading spaces, an optional sign, an optional $ for hexadecimal, then digits to the very
// end: " +$1F" gives 31, while "64 " and "-5" give no value and "-0" gives 0. NaturalWidth takes a
// missing value as a sign to measure the text instead.
std::optional<int> widthNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        int digit = -1;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so the 64-bit value stays far from overflowing however long
        // the text is.
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return int(value);
}

// ---------------------------------------------------------------- title

TadColumnTitle::TadColumnTitle(TadColumn *column) : column_(column)
{
    // Set before the handler is attached, so this starting value cannot reach FontChanged and mark
    // the title font as assigned.
    font_ = DefaultFont();
    font_.OnChange = [this] { FontChanged(); };
}

TadColumnTitle::~TadColumnTitle() = default;

TadStringGrid *TadColumnTitle::Grid() const
{
    return column_ ? column_->Grid() : nullptr;
}

bool TadColumnTitle::assigned(TadColumnValue member) const
{
    // A title has no set of its own; its bits share the column's.
    return column_->assigned_.contains(member);
}

TadCellAlignment TadColumnTitle::Alignment() const
{
    return setting(TitleSettings::Alignment);
}

void TadColumnTitle::SetAlignment(TadCellAlignment value)
{
    setSetting(TitleSettings::Alignment, value);
}

bool TadColumnTitle::AllowClick() const
{
    return setting(TitleSettings::AllowClick);
}

void TadColumnTitle::SetAllowClick(bool value)
{
    setSetting(TitleSettings::AllowClick, value);
}

TColor TadColumnTitle::DefaultColor() const
{
    const TadStringGrid *grid = Grid();
    return grid ? grid->FixedColor() : clBtnFace;
}

TColor TadColumnTitle::Color() const
{
    return setting(TitleSettings::Color);
}

void TadColumnTitle::SetColor(TColor value)
{
    setSetting(TitleSettings::Color, value);
}

TadDrawStyle TadColumnTitle::DrawStyle() const
{
    return setting(TitleSettings::DrawStyle);
}

void TadColumnTitle::SetDrawStyle(TadDrawStyle value)
{
    setSetting(TitleSettings::DrawStyle, value);
}

TFont TadColumnTitle::DefaultFont() const
{
    if (const TadStringGrid *grid = Grid())
        return grid->TitleFont();
    return column_->Font();
}

// While unassigned, the stored font is only a cached copy of the default and is brought up to date
// on each read. It is rewritten only when it differs.
TFont &TadColumnTitle::Font() const
{
    if (!assigned(cvTitleFont)) {
        const TFont def = DefaultFont();
        if (!(font_ == def))
            assignDetached(font_, def);
    }
    return font_;
}

void TadColumnTitle::SetFont(const TFont &value)
{
    font_ = value;
}

void TadColumnTitle::FontChanged()
{
    column_->assigned_.include(cvTitleFont);
    // Passing true asks for a new layout of the whole grid, whereas a column's own font change
    // reports just that column.
    column_->Changed(true);
}

void TadColumnTitle::RefreshDefaultFont()
{
    if (!assigned(cvTitleFont))
        assignDetached(font_, DefaultFont());
}

void TadColumnTitle::RestoreDefaults()
{
    // Read before the bits go, because it decides the notice: a dropped title font needs a full
    // layout, anything else only this column.
    const bool fontAssigned = assigned(cvTitleFont);
    // Only the title's bits leave the shared set, so the column's own settings survive. The old
    // field values stay behind but are not read while unassigned.
    forEachSetting(TitleSettings::All, [this](const auto &described) { column_->assigned_.exclude(described.bit); });
    column_->assigned_.exclude(cvTitleFont);
    RefreshDefaultFont();
    column_->Changed(fontAssigned);
}

void TadColumnTitle::Assign(const TPersistent &source)
{
    const auto *title = dynamic_cast<const TadColumnTitle *>(&source);
    if (!title) {
        TPersistent::Assign(source);
        return;
    }
    const TadColumnValues values = title->column_->AssignedValues();
    SetCaption(title->Caption());
    // Copies only what the source has assigned, so its other settings do not become fixed values
    // here. Settings already assigned in this title stay unless the source overrides them;
    // TadColumn::Assign clears them beforehand.
    forEachSetting(TitleSettings::All, [&](const auto &described) {
        if (values.contains(described.bit))
            setSetting(described, title->setting(described));
    });
    if (values.contains(cvTitleFont))
        SetFont(title->Font());
}

// ---------------------------------------------------------------- column

TadColumn::TadColumn(TadColumns *collection) : collection_(collection)
{
    font_ = DefaultFont();
    font_.OnChange = [this] { FontChanged(); };
}

TadColumn::~TadColumn()
{
    // The title keeps a pointer back to this column and its bits, so it goes first, while those
    // members still exist.
    title_.reset();
    font_.OnChange = nullptr;
}

std::unique_ptr<TadColumnTitle> TadColumn::CreateTitle()
{
    return std::make_unique<TadColumnTitle>(this);
}

TadColumnTitle *TadColumn::Title() const
{
    // Built on first request and then kept; the cast lets const readers trigger the creation.
    if (!title_)
        title_ = const_cast<TadColumn *>(this)->CreateTitle();
    return title_.get();
}

TadStringGrid *TadColumn::Grid() const
{
    return collection_ ? collection_->Grid() : nullptr;
}

int TadColumn::Index() const
{
    return collection_ ? collection_->indexOf(this) : -1;
}

void TadColumn::Changed(bool allItems)
{
    // A column outside the list, such as one under construction, has index -1 and stays silent. A
    // null argument to Update stands for all columns.
    if (collection_ && collection_->updateCount_ == 0 && Index() >= 0)
        collection_->Update(allItems ? nullptr : this);
}

TadCellAlignment TadColumn::Alignment() const
{
    return setting(ColumnSettings::Alignment);
}

void TadColumn::SetAlignment(TadCellAlignment value)
{
    setSetting(ColumnSettings::Alignment, value);
}

bool TadColumn::AutoExpand() const
{
    return setting(ColumnSettings::AutoExpand);
}

void TadColumn::SetAutoExpand(bool value)
{
    setSetting(ColumnSettings::AutoExpand, value);
}

TColor TadColumn::DefaultColor() const
{
    const TadStringGrid *grid = Grid();
    if (!grid)
        return clWindow;
    // Columns inside the fixed area follow the fixed colour: with one fixed column, index 0 does
    // and index 1 takes the normal colour.
    return Index() < grid->FixedCols() ? grid->FixedColor() : grid->Color();
}

TColor TadColumn::Color() const
{
    return setting(ColumnSettings::Color);
}

void TadColumn::SetColor(TColor value)
{
    setSetting(ColumnSettings::Color, value);
}

bool TadColumn::Ellipsis() const
{
    return setting(ColumnSettings::Ellipsis);
}

void TadColumn::SetEllipsis(bool value)
{
    setSetting(ColumnSettings::Ellipsis, value);
}

bool TadColumn::ReadOnly() const
{
    return setting(ColumnSettings::ReadOnly);
}

void TadColumn::SetReadOnly(bool value)
{
    setSetting(ColumnSettings::ReadOnly, value);
}

TadDrawStyle TadColumn::DrawStyle() const
{
    return setting(ColumnSettings::DrawStyle);
}

void TadColumn::SetDrawStyle(TadDrawStyle value)
{
    setSetting(ColumnSettings::DrawStyle, value);
}

QString TadColumn::DefaultWidth() const
{
    const TadStringGrid *grid = Grid();
    return QString::number(grid ? grid->DefaultColWidth() : 64);
}

QString TadColumn::Width() const
{
    return setting(ColumnSettings::Width);
}

void TadColumn::SetWidth(const QString &value)
{
    setSetting(ColumnSettings::Width, value);
}

TFont TadColumn::DefaultFont() const
{
    if (const TadStringGrid *grid = Grid())
        return grid->Font();
    // Without a grid there is nothing to follow, so the column's present font serves as its own
    // default.
    return font_;
}

TFont &TadColumn::Font() const
{
    if (!assigned_.contains(cvFont)) {
        if (const TadStringGrid *grid = Grid()) {
            const TFont def = grid->Font();
            if (!font_.sameLogicalFont(def))
                assignDetached(font_, def);
        }
    }
    return font_;
}

void TadColumn::SetFont(const TFont &value)
{
    font_ = value;
    // Marked even when the new font equals the default, so from here on the column no longer
    // follows the grid's font.
    assigned_.include(cvFont);
    Changed(false);
}

void TadColumn::FontChanged()
{
    assigned_.include(cvFont);
    Changed(false);
}

void TadColumn::RefreshDefaultFont()
{
    if (!assigned_.contains(cvFont))
        assignDetached(font_, DefaultFont());
}

void TadColumn::RestoreDefaults()
{
    const bool fontAssigned = assigned_.contains(cvFont);
    Title()->RestoreDefaults();
    // Emptied before RefreshDefaultFont, which replaces the font only while cvFont is absent.
    assigned_ = TadColumnValues();
    RefreshDefaultFont();
    Changed(fontAssigned);
}

// A Width that widthNumber accepts is a pixel count; other text is a sample whose measured width
// plus 5 is used. A leading backslash forces the sample reading: "100" gives 100 pixels, "\100"
// the width of the text 100. A result of 0 falls back to the default width, so "0" gives 64 in a
// grid whose default is 64.
int TadColumn::NaturalWidth() const
{
    const QString text = Width();
    int result = 0;
    if (const std::optional<int> number = widthNumber(text)) {
        result = *number;
    } else {
        const QString sample = text.startsWith('\\') ? text.mid(1) : text;
        const TadStringGrid *grid = Grid();
        const FontMeasure measure(Font().font(), grid ? grid->viewport() : nullptr);
        result = measure.TextWidth(sample) + 5;
    }
    if (result == 0)
        result = widthNumber(DefaultWidth()).value_or(0);
    return result;
}

void TadColumn::Assign(const TPersistent &source)
{
    const auto *column = dynamic_cast<const TadColumn *>(&source);
    if (!column) {
        TPersistent::Assign(source);
        return;
    }
    TadColumns *collection = collection_;
    if (collection)
        collection->BeginUpdate();
    // Ends the update even when a setting throws, so the collection is not left muted. A column
    // without a collection skips both calls.
    Finally close([collection] {
        if (collection)
            collection->EndUpdate();
    });
    // Starts from defaults, so settings the source leaves unassigned end up unassigned here as
    // well.
    RestoreDefaults();
    const TadColumnValues values = column->assigned_;
    forEachSetting(ColumnSettings::All, [&](const auto &described) {
        if (values.contains(described.bit))
            setSetting(described, column->setting(described));
    });
    if (values.contains(cvFont))
        SetFont(column->Font());
    Title()->Assign(*column->Title());
}

// ---------------------------------------------------------------- collection

TadColumns::TadColumns(TadStringGrid *grid) : grid_(grid) {}

TadColumns::~TadColumns()
{
    // With the count above zero, Changed passes nothing on to a grid that may itself be going
    // away.
    updateCount_ = 1; // no notices while the collection goes away
    while (!items_.empty())
        items_.pop_back();
}

void TadColumns::Assign(const TPersistent &source)
{
    const auto *columns = dynamic_cast<const TadColumns *>(&source);
    if (!columns) {
        TPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    // Clear, Add and each column's Assign nest inside this update. Their own EndUpdate calls bring
    // the count down to 1, not 0, so the layout notice goes out once, when this guard runs.
    Finally close([this] { EndUpdate(); });
    Clear();
    for (const auto &column : columns->items_)
        Add()->Assign(*column);
}

TadColumn *TadColumns::Add()
{
    // Decided once, so the begin and end messages stay paired even if the window state changes in
    // between. The guard sends the end message after the layout notice from Changed, and also when
    // creation fails.
    const bool bracket = grid_ && grid_->WindowExists();
    if (bracket)
        sendGridMessage(grid_, GM_BEGINLAYOUT);
    Finally close([&] {
        if (bracket)
            sendGridMessage(grid_, GM_ENDLAYOUT);
    });
    std::unique_ptr<TadColumn> column(new TadColumn(this));
    TadColumn *item = column.get();
    item->id_ = nextId_++;
    items_.push_back(std::move(column));
    Changed(nullptr);
    return item;
}

TadColumn *TadColumns::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[size_t(index)].get();
}

// A linear search by address; -1 tells callers the column is not in the list.
int TadColumns::indexOf(const TadColumn *item) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item)
            return int(i);
    }
    return -1;
}

void TadColumns::Delete(int index)
{
    Items(index); // fails outside the list
    // The column leaves the list before the notice and ends after it.
    std::unique_ptr<TadColumn> column = std::move(items_[size_t(index)]);
    items_.erase(items_.begin() + index);
    // Cuts the column off, so its Grid() is null and its destructor cannot reach the collection.
    column->collection_ = nullptr;
    Changed(nullptr);
}

void TadColumns::Clear()
{
    if (items_.empty())
        return;
    BeginUpdate();
    Finally close([this] { EndUpdate(); });
    // Deletes from the back, so no remaining column changes its index, and the enclosing update
    // reduces the notices to one.
    while (!items_.empty())
        Delete(Count() - 1);
}

void TadColumns::EndUpdate()
{
    // The count does not drop below zero; a call without a matching begin still sends a layout
    // notice.
    if (updateCount_ > 0)
        --updateCount_;
    Changed(nullptr);
}

void TadColumns::Changed(TadColumn *item)
{
    if (updateCount_ == 0)
        Update(item);
}

void TadColumns::Update(TadColumn *item)
{
    if (!grid_ || grid_->Loading())
        return;
    GridMessage message = GM_LAYOUTCHANGED;
    // One changed column is repainted and the grid is asked to size its columns again; null asks
    // for a complete layout. The repaint request needs no window, the message does.
    if (item) {
        grid_->InvalidateCol(item->Index());
        message = GM_AUTOSIZECOLUMNS;
    }
    if (grid_->WindowExists())
        sendGridMessage(grid_, message);
}

} // namespace jk::grid
