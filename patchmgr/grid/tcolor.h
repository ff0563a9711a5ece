#pragma once
// A colour as the grid stores it: either a fixed RGB value or a system colour
// that is looked up in the widget's palette whenever it is painted, so a grid
// set to clBtnFace follows the desktop theme.

#include <QColor>
#include <QPalette>
#include <QString>
#include <optional>

namespace jk::grid {

class TColor {
public:
    enum class System : quint8 { Window, WindowText, BtnFace, BtnText, Highlight, HighlightText };

    constexpr TColor() = default;
    static constexpr TColor rgb(int r, int g, int b)
    {
        return TColor(quint32(r & 0xff) | quint32(g & 0xff) << 8 | quint32(b & 0xff) << 16);
    }
    static constexpr TColor system(System s) { return TColor(SystemBit | quint32(s)); }

    bool isSystem() const { return value_ & SystemBit; }
    QColor resolve(const QPalette &palette) const;

    // "clBtnFace", "clRed", ... or "$00BBGGRR" for other values.
    static std::optional<TColor> fromName(const QString &name);

    constexpr bool operator==(const TColor &) const = default;

private:
    static constexpr quint32 SystemBit = 0x80000000u;
    constexpr explicit TColor(quint32 value) : value_(value) {}
    quint32 value_ = 0;
};

inline constexpr TColor clBlack = TColor::rgb(0, 0, 0);
inline constexpr TColor clMaroon = TColor::rgb(0x80, 0, 0);
inline constexpr TColor clGreen = TColor::rgb(0, 0x80, 0);
inline constexpr TColor clNavy = TColor::rgb(0, 0, 0x80);
inline constexpr TColor clRed = TColor::rgb(0xff, 0, 0);
inline constexpr TColor clLime = TColor::rgb(0, 0xff, 0);
inline constexpr TColor clBlue = TColor::rgb(0, 0, 0xff);
inline constexpr TColor clYellow = TColor::rgb(0xff, 0xff, 0);
inline constexpr TColor clSilver = TColor::rgb(0xc0, 0xc0, 0xc0);
inline constexpr TColor clGray = TColor::rgb(0x80, 0x80, 0x80);
inline constexpr TColor clWhite = TColor::rgb(0xff, 0xff, 0xff);
inline constexpr TColor clWindow = TColor::system(TColor::System::Window);
inline constexpr TColor clWindowText = TColor::system(TColor::System::WindowText);
inline constexpr TColor clBtnFace = TColor::system(TColor::System::BtnFace);
inline constexpr TColor clBtnText = TColor::system(TColor::System::BtnText);
inline constexpr TColor clHighlight = TColor::system(TColor::System::Highlight);
inline constexpr TColor clHighlightText = TColor::system(TColor::System::HighlightText);

} // namespace jk::grid
