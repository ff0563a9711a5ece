/*
 * Converts stored colours to Qt colours and parses names into stored ones. A stored value either
 * packs blue, green and red from high byte to low, or has the top bit set and a System number in
 * its low byte. resolve unpacks the first kind and sends the second through roleOf to the caller's
 * palette.
 */
#include "patchmgr/grid/tcolor.h"

#include <array>
#include <utility>

namespace jk::grid {

namespace {

const std::array<std::pair<const char *, TColor>, 17> &namedColors()
{
    static const std::array<std::pair<const char *, TColor>, 17> names{{
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clNavy", clNavy},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clBlue", clBlue},
        {"clYellow", clYellow},
        {"clSilver", clSilver},
        {"clGray", clGray},
        {"clWhite", clWhite},
        {"clWindow", clWindow},
        {"clWindowText", clWindowText},
        {"clBtnFace", clBtnFace},
        {"clBtnText", clBtnText},
        {"clHighlight", clHighlight},
        {"clHighlightText", clHighlightText},
    }};
    return names;
}

QPalette::ColorRole roleOf(TColor::System s)
{
    switch (s) {
    case TColor::System::Window: return QPalette::Base;
    case TColor::System::WindowText: return QPalette::Text;
    case TColor::System::BtnFace: return QPalette::Button;
    case TColor::System::BtnText: return QPalette::ButtonText;
    case TColor::System::Highlight: return QPalette::Highlight;
    case TColor::System::HighlightText: return QPalette::HighlightedText;
    }
    return QPalette::Base;
}

} // namespace

QColor TColor::resolve(const QPalette &palette) const
{
    // The Active group is read even when the widget is disabled or its window inactive.
    if (isSystem())
        return palette.color(QPalette::Active, roleOf(System(value_ & 0xff)));
    // Red is the lowest byte: clNavy is 0x800000, giving red 0, green 0, blue 0x80.
    return QColor(int(value_ & 0xff), int(value_ >> 8 & 0xff), int(value_ >> 16 & 0xff));
}

std::optional<TColor> TColor::fromName(const QString &name)
{
    for (const auto &[text, color] : namedColors())
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return color;
    if (name.startsWith('$') && name.size() > 1 && name.size() <= 9) {
        bool ok = false;
        const quint32 value = name.mid(1).toUInt(&ok, 16);
        // The top bit is refused, so a number cannot pose as a system colour and hand roleOf an
        // arbitrary low byte.
        if (ok && (value & SystemBit) == 0)
            return TColor(value);
    }
    return std::nullopt;
}

} // namespace jk::grid
