#pragma once
// Column and title settings that fall back to the grid's own. Every setting
// is either assigned (fixed, one bit in AssignedValues) or follows the grid
// live. A form description assigns the settings it holds.

#include "patchmgr/grid/column_setting.h"
#include "patchmgr/grid/grid_types.h"
#include "patchmgr/grid/persistent.h"
#include "patchmgr/grid/tcolor.h"
#include "patchmgr/grid/tfont.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace jk::grid {

class TadStringGrid;
class TadColumns;
class TadColumn;

// The number a width text stands for: optional leading blanks, an optional
// sign, then decimal digits or "$" and hexadecimal digits, nothing after,
// and not negative. Anything else is no number.
std::optional<int> widthNumber(const QString &text);

class TadColumnTitle : public TPersistent {
public:
    explicit TadColumnTitle(TadColumn *column);
    ~TadColumnTitle() override;

    QString ClassName() const override { return QStringLiteral("TadColumnTitle"); }
    void Assign(const TPersistent &source) override;
    virtual void RestoreDefaults();
    void RefreshDefaultFont();

    TadColumn *Column() const { return column_; }
    TadStringGrid *Grid() const;

    TadCellAlignment Alignment() const;
    void SetAlignment(TadCellAlignment value);
    bool AllowClick() const;
    void SetAllowClick(bool value);
    QString Caption() const { return caption_; }
    void SetCaption(const QString &value) { caption_ = value; }
    TColor Color() const;
    void SetColor(TColor value);
    TadDrawStyle DrawStyle() const;
    void SetDrawStyle(TadDrawStyle value);
    // The private font, brought in line with the default while unassigned.
    // Changing it in place assigns it.
    TFont &Font() const;
    void SetFont(const TFont &value);

    TadCellAlignment DefaultAlignment() const { return caMiddleLeft; }
    bool DefaultAllowClick() const { return false; }
    TColor DefaultColor() const;
    TadDrawStyle DefaultDrawStyle() const { return dsAutoDraw; }
    TFont DefaultFont() const;

    // A described setting (see TitleSettings): its value, assigned or not,
    // and setting it, which assigns it.
    template <class T>
    T setting(const ColumnSetting<TadColumnTitle, T> &described) const
    {
        return assigned(described.bit) ? this->*described.field : (this->*described.fallback)();
    }
    template <class T>
    void setSetting(const ColumnSetting<TadColumnTitle, T> &described, const T &value);

private:
    friend struct TitleSettings;
    bool assigned(TadColumnValue member) const;
    void FontChanged();

    TadColumn *column_;
    TadCellAlignment alignment_ = caMiddleLeft;
    bool allowClick_ = false;
    QString caption_;
    TColor color_ = clBtnFace;
    mutable TFont font_;
    TadDrawStyle drawStyle_ = dsAutoDraw;
};

// A column belongs to a collection, which makes it in Add and frees it in
// Delete, Clear or its own end; a column made with nullptr stands alone.
class TadColumn : public TPersistent {
public:
    explicit TadColumn(std::nullptr_t) : TadColumn(static_cast<TadColumns *>(nullptr)) {}
    ~TadColumn() override;
    TadColumn(const TadColumn &) = delete;
    TadColumn &operator=(const TadColumn &) = delete;

    QString ClassName() const override { return QStringLiteral("TadColumn"); }
    void Assign(const TPersistent &source) override;
    // Makes the title; called once, on the title's first use, so that an
    // override here is the one that runs.
    virtual std::unique_ptr<TadColumnTitle> CreateTitle();
    virtual void RestoreDefaults();

    int Index() const;
    int ID() const { return id_; }
    TadStringGrid *Grid() const;

    TadCellAlignment Alignment() const;
    void SetAlignment(TadCellAlignment value);
    bool AutoExpand() const;
    void SetAutoExpand(bool value);
    TColor Color() const;
    void SetColor(TColor value);
    bool Ellipsis() const;
    void SetEllipsis(bool value);
    TFont &Font() const;
    void SetFont(const TFont &value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    TadDrawStyle DrawStyle() const;
    void SetDrawStyle(TadDrawStyle value);
    TadColumnTitle *Title() const;
    QString Width() const;
    void SetWidth(const QString &value);

    TadCellAlignment DefaultAlignment() const { return caMiddleLeft; }
    bool DefaultAutoExpand() const { return false; }
    TColor DefaultColor() const;
    bool DefaultEllipsis() const { return false; }
    TFont DefaultFont() const;
    bool DefaultReadOnly() const { return false; }
    TadDrawStyle DefaultDrawStyle() const { return dsAutoDraw; }
    QString DefaultWidth() const;

    TadColumnValues AssignedValues() const { return assigned_; }
    // Pixels for the Width text: its number, or the width of the text as a
    // sample (a leading backslash escapes sample texts that look numeric).
    int NaturalWidth() const;
    void RefreshDefaultFont();
    bool UserSized() const { return userSized_; }
    // Set when the user starts sizing the column; it stays set.
    void MarkUserSized() { userSized_ = true; }

    // A described setting (see ColumnSettings): its value, assigned or not,
    // and setting it, which assigns it.
    template <class T>
    T setting(const ColumnSetting<TadColumn, T> &described) const
    {
        return assigned_.contains(described.bit) ? this->*described.field : (this->*described.fallback)();
    }
    template <class T>
    void setSetting(const ColumnSetting<TadColumn, T> &described, const T &value)
    {
        T &stored = this->*described.field;
        if (assigned_.contains(described.bit) && stored == value)
            return;
        stored = value;
        assigned_.include(described.bit);
        Changed(described.notice == Notice::Layout);
    }

private:
    friend class TadColumnTitle;
    friend class TadColumns;
    friend struct ColumnSettings;
    explicit TadColumn(TadColumns *collection);
    void FontChanged();
    // Item notice (this column) or collection notice (allItems).
    void Changed(bool allItems);

    TadColumns *collection_;
    int id_ = -1;
    TadCellAlignment alignment_ = caMiddleLeft;
    TadColumnValues assigned_;
    bool autoExpand_ = false;
    TColor color_ = clWindow;
    bool ellipsis_ = false;
    mutable TFont font_;
    bool readOnly_ = false;
    bool userSized_ = false;
    TadDrawStyle drawStyle_ = dsAutoDraw;
    mutable std::unique_ptr<TadColumnTitle> title_;
    QString width_;
};

class TadColumns : public TPersistent {
public:
    explicit TadColumns(TadStringGrid *grid);
    ~TadColumns() override;
    TadColumns(const TadColumns &) = delete;
    TadColumns &operator=(const TadColumns &) = delete;

    QString ClassName() const override { return QStringLiteral("TadColumns"); }
    void Assign(const TPersistent &source) override;

    TadColumn *Add();
    // Fails with "List index out of bounds (%d)" outside 0..Count()-1.
    TadColumn *Items(int index) const;
    int Count() const { return int(items_.size()); }
    void Delete(int index);
    void Clear();
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    TadStringGrid *Grid() const { return grid_; }

protected:
    // Change hook: tells the grid about one column (item) or all of them.
    virtual void Update(TadColumn *item);

private:
    friend class TadColumn;
    int indexOf(const TadColumn *item) const;
    void Changed(TadColumn *item);

    TadStringGrid *grid_;
    std::vector<std::unique_ptr<TadColumn>> items_;
    int updateCount_ = 0;
    int nextId_ = 0;
};

template <class T>
void TadColumnTitle::setSetting(const ColumnSetting<TadColumnTitle, T> &described, const T &value)
{
    T &stored = this->*described.field;
    if (assigned(described.bit) && stored == value)
        return;
    stored = value;
    column_->assigned_.include(described.bit);
    column_->Changed(described.notice == Notice::Layout);
}

// The title's settings besides its caption and font.
struct TitleSettings {
    template <class T>
    using Setting = ColumnSetting<TadColumnTitle, T>;
    using Title = TadColumnTitle;
    static constexpr Setting<TadCellAlignment> Alignment{"Alignment", cvTitleAlignment, &Title::alignment_,
                                                         &Title::DefaultAlignment, Notice::Column};
    static constexpr Setting<bool> AllowClick{"AllowClick", cvTitleAllowClick, &Title::allowClick_,
                                              &Title::DefaultAllowClick, Notice::Column};
    static constexpr Setting<TColor> Color{"Color", cvTitleColor, &Title::color_, &Title::DefaultColor, Notice::Column};
    static constexpr Setting<TadDrawStyle> DrawStyle{"DrawStyle", cvTitleDrawStyle, &Title::drawStyle_,
                                                     &Title::DefaultDrawStyle, Notice::Column};
    static constexpr auto All = std::tie(Alignment, AllowClick, Color, DrawStyle);
};

// The column's settings besides its font and title.
struct ColumnSettings {
    template <class T>
    using Setting = ColumnSetting<TadColumn, T>;
    using Column = TadColumn;
    static constexpr Setting<TadCellAlignment> Alignment{"Alignment", cvAlignment, &Column::alignment_,
                                                         &Column::DefaultAlignment, Notice::Column};
    static constexpr Setting<bool> AutoExpand{"AutoExpand", cvAutoExpand, &Column::autoExpand_,
                                              &Column::DefaultAutoExpand, Notice::Layout};
    static constexpr Setting<TColor> Color{"Color", cvColor, &Column::color_, &Column::DefaultColor, Notice::Column};
    static constexpr Setting<bool> Ellipsis{"Ellipsis", cvEllipsis, &Column::ellipsis_, &Column::DefaultEllipsis,
                                            Notice::Column};
    static constexpr Setting<bool> ReadOnly{"ReadOnly", cvReadOnly, &Column::readOnly_, &Column::DefaultReadOnly,
                                            Notice::Column};
    static constexpr Setting<TadDrawStyle> DrawStyle{"DrawStyle", cvDrawStyle, &Column::drawStyle_,
                                                     &Column::DefaultDrawStyle, Notice::Column};
    static constexpr Setting<QString> Width{"Width", cvWidth, &Column::width_, &Column::DefaultWidth, Notice::Layout};
    static constexpr auto All = std::tie(Alignment, AutoExpand, Color, Ellipsis, ReadOnly, DrawStyle, Width);
};

} // namespace jk::grid
