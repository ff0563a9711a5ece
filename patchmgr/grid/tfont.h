#pragma once
// A font object with a colour and a change handler. QFont is a plain value;
// the grid's columns need to hear about every change made to their fonts,
// also attribute by attribute, so this holder runs OnChange after each one.

#include "patchmgr/grid/persistent.h"
#include "patchmgr/grid/tcolor.h"

#include <QFont>
#include <functional>

namespace jk::grid {

enum FontStyleFlag { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, FontStyleFlag)

class TFont : public TPersistent {
public:
    TFont();
    TFont(const QFont &font, TColor color);
    // Copies the attributes, never the change handler.
    TFont(const TFont &other);
    TFont &operator=(const TFont &other);

    QString ClassName() const override { return QStringLiteral("TFont"); }
    void Assign(const TPersistent &source) override;

    const QFont &font() const { return font_; }
    TColor Color() const { return color_; }
    QString Name() const { return font_.family(); }
    // Negative: character height in pixels, as the form description stores it.
    int Height() const;
    TFontStyles Style() const;

    void SetFont(const QFont &font);
    void SetColor(TColor color);
    void SetName(const QString &name);
    void SetHeight(int height);
    void SetStyle(TFontStyles style);

    // Same name, size and style; the colour is not part of the logical font.
    bool sameLogicalFont(const TFont &other) const { return font_ == other.font_; }
    bool operator==(const TFont &other) const { return sameLogicalFont(other) && color_ == other.color_; }

    std::function<void()> OnChange;

private:
    void changed();

    QFont font_;
    TColor color_ = clWindowText;
};

// Runs a copy into font without its change handler, re-attaching the handler
// also when the copy fails.
void assignDetached(TFont &font, const TFont &source);

} // namespace jk::grid

Q_DECLARE_OPERATORS_FOR_FLAGS(jk::grid::TFontStyles)
