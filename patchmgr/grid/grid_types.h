#pragma once
// Small value types shared by the grid, its columns, the cell layout and the
// title mouse handling.

#include <QFlags>
#include <QtGlobal>
#include <qnamespace.h>

namespace jk::grid {

// Within each row of three the order is left, right, centre: the horizontal
// part is the ordinal modulo 3, the vertical part the ordinal divided by 3.
enum TadCellAlignment : quint8 {
    caTopLeft,
    caTopRight,
    caTopCenter,
    caMiddleLeft,
    caMiddleRight,
    caMiddleCenter,
    caBottomLeft,
    caBottomRight,
    caBottomCenter,
};

enum TadDrawStyle : quint8 { dsAutoDraw, dsOwnerDraw };

// One bit per assignable setting of a column (0-7) and of its title (8-12).
enum TadColumnValue : quint8 {
    cvDrawStyle,
    cvAlignment,
    cvColor,
    cvWidth,
    cvEllipsis,
    cvReadOnly,
    cvAutoExpand,
    cvFont,
    cvTitleDrawStyle,
    cvTitleAlignment,
    cvTitleColor,
    cvTitleFont,
    cvTitleAllowClick,
};

class TadColumnValues {
public:
    constexpr TadColumnValues() = default;
    constexpr explicit TadColumnValues(quint16 bits) : bits_(bits) {}
    constexpr bool contains(TadColumnValue v) const { return bits_ & bit(v); }
    constexpr void include(TadColumnValue v) { bits_ |= bit(v); }
    constexpr void exclude(TadColumnValue v) { bits_ &= quint16(~bit(v)); }
    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr quint16 bits() const { return bits_; }
    constexpr bool operator==(const TadColumnValues &) const = default;

private:
    static constexpr quint16 bit(TadColumnValue v) { return quint16(1u << v); }
    quint16 bits_ = 0;
};

enum GridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, GridDrawStateFlag)

enum GridOption {
    goFixedVertLine = 0x01,
    goFixedHorzLine = 0x02,
    goVertLine = 0x04,
    goHorzLine = 0x08,
    goColSizing = 0x10,
    goRowSelect = 0x20,
    goEditing = 0x40,
};
Q_DECLARE_FLAGS(TGridOptions, GridOption)

enum class TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = Qt::KeyboardModifiers;

} // namespace jk::grid

Q_DECLARE_OPERATORS_FOR_FLAGS(jk::grid::TGridDrawState)
Q_DECLARE_OPERATORS_FOR_FLAGS(jk::grid::TGridOptions)
