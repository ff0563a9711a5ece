#include "patchmgr/grid/columns.h"

#include "patchmgr/grid/finally.h"
#include "patchmgr/grid/grid_messages.h"
#include "patchmgr/grid/string_grid.h"
#include "patchmgr/grid/text_measure.h"
#include "platform/errors.h"

#include <limits>

namespace jk::grid {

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
    return column_->assigned_.contains(member);
}

template <class T>
void TadColumnTitle::setValue(TadColumnValue member, T &stored, const T &value)
{
    if (assigned(member) && stored == value)
        return;
    stored = value;
    column_->assigned_.include(member);
    column_->Changed(false);
}

TadCellAlignment TadColumnTitle::Alignment() const
{
    return assigned(cvTitleAlignment) ? alignment_ : DefaultAlignment();
}

void TadColumnTitle::SetAlignment(TadCellAlignment value)
{
    setValue(cvTitleAlignment, alignment_, value);
}

bool TadColumnTitle::AllowClick() const
{
    return assigned(cvTitleAllowClick) ? allowClick_ : DefaultAllowClick();
}

void TadColumnTitle::SetAllowClick(bool value)
{
    setValue(cvTitleAllowClick, allowClick_, value);
}

TColor TadColumnTitle::DefaultColor() const
{
    const TadStringGrid *grid = Grid();
    return grid ? grid->FixedColor() : clBtnFace;
}

TColor TadColumnTitle::Color() const
{
    return assigned(cvTitleColor) ? color_ : DefaultColor();
}

void TadColumnTitle::SetColor(TColor value)
{
    setValue(cvTitleColor, color_, value);
}

TadDrawStyle TadColumnTitle::DrawStyle() const
{
    return assigned(cvTitleDrawStyle) ? drawStyle_ : DefaultDrawStyle();
}

void TadColumnTitle::SetDrawStyle(TadDrawStyle value)
{
    setValue(cvTitleDrawStyle, drawStyle_, value);
}

TFont TadColumnTitle::DefaultFont() const
{
    if (const TadStringGrid *grid = Grid())
        return grid->TitleFont();
    return column_->Font();
}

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
    column_->Changed(true);
}

void TadColumnTitle::RefreshDefaultFont()
{
    if (!assigned(cvTitleFont))
        assignDetached(font_, DefaultFont());
}

void TadColumnTitle::RestoreDefaults()
{
    const bool fontAssigned = assigned(cvTitleFont);
    for (TadColumnValue v : {cvTitleDrawStyle, cvTitleAlignment, cvTitleColor, cvTitleFont, cvTitleAllowClick})
        column_->assigned_.exclude(v);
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
    if (values.contains(cvTitleAlignment))
        SetAlignment(title->Alignment());
    if (values.contains(cvTitleDrawStyle))
        SetDrawStyle(title->DrawStyle());
    if (values.contains(cvTitleColor))
        SetColor(title->Color());
    if (values.contains(cvTitleFont))
        SetFont(title->Font());
    if (values.contains(cvTitleAllowClick))
        SetAllowClick(title->AllowClick());
}

// ---------------------------------------------------------------- column

TadColumn::TadColumn(TadColumns *collection) : collection_(collection)
{
    TadStringGrid *grid = collection ? collection->Grid() : nullptr;
    const bool bracket = grid && collection->NotifyGrid() && grid->WindowExists();
    if (bracket)
        sendGridMessage(grid, GM_BEGINLAYOUT);
    Finally close([&] {
        if (bracket)
            sendGridMessage(grid, GM_ENDLAYOUT);
    });
    // The font and title come first so that any notice the joining raises
    // meets a complete column.
    font_ = DefaultFont();
    font_.OnChange = [this] { FontChanged(); };
    title_.reset(CreateTitle());
    if (collection)
        collection->insertItem(this);
}

TadColumn::~TadColumn()
{
    title_.reset();
    font_.OnChange = nullptr;
    if (collection_)
        collection_->removeItem(this);
}

TadColumnTitle *TadColumn::CreateTitle()
{
    return new TadColumnTitle(this);
}

TadStringGrid *TadColumn::Grid() const
{
    return collection_ ? collection_->Grid() : nullptr;
}

int TadColumn::Index() const
{
    return collection_ ? int(collection_->items_.indexOf(this)) : -1;
}

void TadColumn::SetIndex(int value)
{
    const int current = Index();
    if (current < 0 || value == current || value < 0 || value >= collection_->Count())
        return;
    collection_->items_.move(current, value);
    Changed(true);
}

QString TadColumn::GetDisplayName() const
{
    const QString caption = title_ ? title_->Caption() : QString();
    return caption.isEmpty() ? ClassName() : caption;
}

void TadColumn::Changed(bool allItems)
{
    if (collection_ && collection_->updateCount_ == 0 && Index() >= 0)
        collection_->Update(allItems ? nullptr : this);
}

template <class T>
void TadColumn::setValue(TadColumnValue member, T &stored, const T &value, bool allItems)
{
    if (assigned_.contains(member) && stored == value)
        return;
    stored = value;
    assigned_.include(member);
    Changed(allItems);
}

TadCellAlignment TadColumn::Alignment() const
{
    return assigned_.contains(cvAlignment) ? alignment_ : DefaultAlignment();
}

void TadColumn::SetAlignment(TadCellAlignment value)
{
    setValue(cvAlignment, alignment_, value, false);
}

bool TadColumn::AutoExpand() const
{
    return assigned_.contains(cvAutoExpand) ? autoExpand_ : DefaultAutoExpand();
}

void TadColumn::SetAutoExpand(bool value)
{
    setValue(cvAutoExpand, autoExpand_, value, true);
}

TColor TadColumn::DefaultColor() const
{
    const TadStringGrid *grid = Grid();
    if (!grid)
        return clWindow;
    return Index() < grid->FixedCols() ? grid->FixedColor() : grid->Color();
}

TColor TadColumn::Color() const
{
    return assigned_.contains(cvColor) ? color_ : DefaultColor();
}

void TadColumn::SetColor(TColor value)
{
    setValue(cvColor, color_, value, false);
}

bool TadColumn::Ellipsis() const
{
    return assigned_.contains(cvEllipsis) ? ellipsis_ : DefaultEllipsis();
}

void TadColumn::SetEllipsis(bool value)
{
    setValue(cvEllipsis, ellipsis_, value, false);
}

bool TadColumn::ReadOnly() const
{
    return assigned_.contains(cvReadOnly) ? readOnly_ : DefaultReadOnly();
}

void TadColumn::SetReadOnly(bool value)
{
    setValue(cvReadOnly, readOnly_, value, false);
}

TadDrawStyle TadColumn::DrawStyle() const
{
    return assigned_.contains(cvDrawStyle) ? drawStyle_ : DefaultDrawStyle();
}

void TadColumn::SetDrawStyle(TadDrawStyle value)
{
    setValue(cvDrawStyle, drawStyle_, value, false);
}

QString TadColumn::DefaultWidth() const
{
    const TadStringGrid *grid = Grid();
    return QString::number(grid ? grid->DefaultColWidth() : 64);
}

QString TadColumn::Width() const
{
    return assigned_.contains(cvWidth) ? width_ : DefaultWidth();
}

void TadColumn::SetWidth(const QString &value)
{
    setValue(cvWidth, width_, value, true);
}

TFont TadColumn::DefaultFont() const
{
    if (const TadStringGrid *grid = Grid())
        return grid->Font();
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
    title_->RestoreDefaults();
    assigned_ = TadColumnValues();
    RefreshDefaultFont();
    Changed(fontAssigned);
}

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
    Finally close([collection] {
        if (collection)
            collection->EndUpdate();
    });
    RestoreDefaults();
    const TadColumnValues values = column->assigned_;
    if (values.contains(cvAlignment))
        SetAlignment(column->Alignment());
    if (values.contains(cvAutoExpand))
        SetAutoExpand(column->AutoExpand());
    if (values.contains(cvColor))
        SetColor(column->Color());
    if (values.contains(cvEllipsis))
        SetEllipsis(column->Ellipsis());
    if (values.contains(cvFont))
        SetFont(column->Font());
    if (values.contains(cvReadOnly))
        SetReadOnly(column->ReadOnly());
    if (values.contains(cvDrawStyle))
        SetDrawStyle(column->DrawStyle());
    if (values.contains(cvWidth))
        SetWidth(column->Width());
    title_->Assign(*column->Title());
}

// ---------------------------------------------------------------- collection

TadColumns::TadColumns(TadStringGrid *grid, bool notifyGrid) : grid_(grid), notifyGrid_(notifyGrid) {}

TadColumns::~TadColumns()
{
    updateCount_ = 1; // no notices while the collection goes away
    while (!items_.isEmpty())
        delete items_.last();
}

void TadColumns::Assign(const TPersistent &source)
{
    const auto *columns = dynamic_cast<const TadColumns *>(&source);
    if (!columns) {
        TPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    Finally close([this] { EndUpdate(); });
    Clear();
    for (const TadColumn *column : columns->items_)
        Add()->Assign(*column);
}

TadColumn *TadColumns::Add()
{
    return new TadColumn(this);
}

TadColumn *TadColumns::Items(int index) const
{
    if (index < 0 || index >= items_.size())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[index];
}

void TadColumns::Delete(int index)
{
    delete Items(index);
}

void TadColumns::Clear()
{
    if (items_.isEmpty())
        return;
    BeginUpdate();
    Finally close([this] { EndUpdate(); });
    while (!items_.isEmpty())
        delete items_.last();
}

void TadColumns::EndUpdate()
{
    if (updateCount_ > 0)
        --updateCount_;
    Changed(nullptr);
}

void TadColumns::insertItem(TadColumn *item)
{
    item->id_ = nextId_++;
    items_.append(item);
    Changed(nullptr);
}

void TadColumns::removeItem(TadColumn *item)
{
    items_.removeOne(item);
    item->collection_ = nullptr;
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
    if (item) {
        grid_->InvalidateCol(item->Index());
        message = GM_AUTOSIZECOLUMNS;
    }
    if (notifyGrid_ && grid_->WindowExists())
        sendGridMessage(grid_, message);
}

} // namespace jk::grid
