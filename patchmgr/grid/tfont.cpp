/*
 * Keeps a font and its colour together and tells the owner about changes. Every setter stores
 * first and then calls changed(), so the handler already reads the new value; setting an equal
 * value notifies as well. The handler belongs to the object and not to its value, so assignment
 * keeps the target's own.
 */
#include "patchmgr/grid/tfont.h"

#include <QFontInfo>

namespace jk::grid {

TFont::TFont() = default;

TFont::TFont(const QFont &font, TColor color) : font_(font), color_(color) {}

TFont::TFont(const TFont &other) : TPersistent(), font_(other.font_), color_(other.color_) {}

TFont &TFont::operator=(const TFont &other)
{
    font_ = other.font_;
    color_ = other.color_;
    changed();
    return *this;
}

void TFont::Assign(const TPersistent &source)
{
    if (const auto *font = dynamic_cast<const TFont *>(&source)) {
        *this = *font;
        return;
    }
    TPersistent::Assign(source);
}

int TFont::Height() const
{
    // A font set by point size reports -1 here, so its pixel size is taken from the font that Qt
    // matched.
    if (font_.pixelSize() > 0)
        return -font_.pixelSize();
    return -QFontInfo(font_).pixelSize();
}

TFontStyles TFont::Style() const
{
    TFontStyles style;
    if (font_.bold())
        style |= fsBold;
    if (font_.italic())
        style |= fsItalic;
    if (font_.underline())
        style |= fsUnderline;
    if (font_.strikeOut())
        style |= fsStrikeOut;
    return style;
}

void TFont::SetFont(const QFont &font)
{
    font_ = font;
    changed();
}

void TFont::SetColor(TColor color)
{
    color_ = color;
    changed();
}

void TFont::SetName(const QString &name)
{
    font_.setFamily(name);
    changed();
}

void TFont::SetHeight(int height)
{
    // The sign is dropped: -13 and 13 both give 13 pixels, and Height() then returns -13. Zero
    // becomes 1, since Qt rejects a pixel size of 0.
    font_.setPixelSize(qMax(1, qAbs(height)));
    changed();
}

void TFont::SetStyle(TFontStyles style)
{
    // All four attributes are written before the single notification, so the handler never sees a
    // half-set style.
    font_.setBold(style.testFlag(fsBold));
    font_.setItalic(style.testFlag(fsItalic));
    font_.setUnderline(style.testFlag(fsUnderline));
    font_.setStrikeOut(style.testFlag(fsStrikeOut));
    changed();
}

void TFont::changed()
{
    if (OnChange)
        OnChange();
}

void assignDetached(TFont &font, const TFont &source)
{
    std::function<void()> handler = std::move(font.OnChange);
    // A moved-from function has an unspecified state; clearing it makes sure the assignment below
    // calls nothing.
    font.OnChange = nullptr;
    try {
        font = source;
    } catch (...) {
        font.OnChange = std::move(handler);
        throw;
    }
    font.OnChange = std::move(handler);
}

} // namespace jk::grid
