#include "components/ui/ole_color.h"

namespace quella {

namespace {

// System colour indices as the palette gives them.
std::optional<QPalette::ColorRole> roleOf(int index) {
    switch (index) {
    case 0: return QPalette::Button;           // scroll bar
    case 1: return QPalette::Dark;             // desktop
    case 2: return QPalette::Highlight;        // active caption
    case 3: return QPalette::Mid;              // inactive caption
    case 4: return QPalette::Window;           // menu
    case 5: return QPalette::Base;             // window
    case 6: return QPalette::Shadow;           // window frame
    case 7: return QPalette::WindowText;       // menu text
    case 8: return QPalette::Text;             // window text
    case 9: return QPalette::HighlightedText;  // caption text
    case 10: return QPalette::Button;          // active border
    case 11: return QPalette::Button;          // inactive border
    case 12: return QPalette::Mid;             // application workspace
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;      // button face
    case 16: return QPalette::Dark;        // button shadow
    case 17: return QPalette::PlaceholderText;  // grey text
    case 18: return QPalette::ButtonText;  // button text
    case 19: return QPalette::WindowText;  // inactive caption text
    case 20: return QPalette::Light;       // 3D highlight
    case 21: return QPalette::Shadow;      // 3D dark shadow
    case 22: return QPalette::Midlight;    // 3D light
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    case 26: return QPalette::Link;  // hot-tracked item
    case 27: return QPalette::Highlight;
    case 28: return QPalette::Mid;
    case 29: return QPalette::Highlight;  // menu highlight
    case 30: return QPalette::Window;     // menu bar
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<QColor> toQColor(OleColor c, const QPalette& palette) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u & 0x80000000u) {
        const auto role = roleOf(static_cast<int>(u & 0x7FFFFFFFu));
        if (!role) return std::nullopt;
        return palette.color(QPalette::Active, *role);
    }
    if (u & 0x7F000000u) return std::nullopt;
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

QColor toQColorOrFace(OleColor c, const QPalette& palette) {
    if (auto q = toQColor(c, palette)) return *q;
    return palette.color(QPalette::Active, QPalette::Button);
}

OleColor fromQColor(const QColor& c) { return rgbColor(c.red(), c.green(), c.blue()); }

}  // namespace quella
