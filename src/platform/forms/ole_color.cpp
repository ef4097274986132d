/*
 * Turns stored colour numbers into colours Qt can paint, and back. A value with its top bit set is
 * looked up by index in a table of palette groups and roles; any other value is split into its
 * red, green and blue bytes. A value that fits neither form comes out empty, and the OrFace
 * variants put the palette's button colour in its place.
 */
#include "platform/forms/ole_color.h"

#include <QApplication>

namespace quella {

namespace {

struct PaletteColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// System colour indices as the palette gives them.
std::optional<PaletteColor> paletteColorOf(int index)
{
    constexpr auto A = QPalette::Active;
    switch (index) {
    case 0: return PaletteColor{A, QPalette::Button};           // scroll bar
    case 1: return PaletteColor{A, QPalette::Dark};             // desktop
    case 2: return PaletteColor{A, QPalette::Highlight};        // active caption
    case 3: return PaletteColor{A, QPalette::Mid};              // inactive caption
    case 4: return PaletteColor{A, QPalette::Window};           // menu
    case 5: return PaletteColor{A, QPalette::Base};             // window
    case 6: return PaletteColor{A, QPalette::Shadow};           // window frame
    case 7: return PaletteColor{A, QPalette::WindowText};       // menu text
    case 8: return PaletteColor{A, QPalette::Text};             // window text
    case 9: return PaletteColor{A, QPalette::HighlightedText};  // caption text
    case 10: return PaletteColor{A, QPalette::Button};          // active border
    case 11: return PaletteColor{A, QPalette::Button};          // inactive border
    case 12: return PaletteColor{A, QPalette::Mid};             // application workspace
    case 13: return PaletteColor{A, QPalette::Highlight};
    case 14: return PaletteColor{A, QPalette::HighlightedText};
    case 15: return PaletteColor{A, QPalette::Button};                 // button face
    case 16: return PaletteColor{A, QPalette::Dark};                   // button shadow
    case 17: return PaletteColor{QPalette::Disabled, QPalette::Text};  // grey text: what cannot be chosen
    case 18: return PaletteColor{A, QPalette::ButtonText};             // button text
    case 19: return PaletteColor{A, QPalette::WindowText};             // inactive caption text
    case 20: return PaletteColor{A, QPalette::Light};                  // button highlight
    case 21: return PaletteColor{A, QPalette::Shadow};                 // 3D dark shadow
    case 22: return PaletteColor{A, QPalette::Midlight};               // 3D light
    case 23: return PaletteColor{A, QPalette::ToolTipText};
    case 24: return PaletteColor{A, QPalette::ToolTipBase};
    case 26: return PaletteColor{A, QPalette::Link};  // hot-tracked item
    case 27: return PaletteColor{A, QPalette::Highlight};
    case 28: return PaletteColor{A, QPalette::Mid};
    case 29: return PaletteColor{A, QPalette::Highlight};  // menu highlight
    case 30: return PaletteColor{A, QPalette::Window};     // menu bar
    // Index 25 and those from 31 up have no entry, so the caller decides what stands in for them.
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<QColor> toQColor(OleColor c, const QPalette& palette)
{
    // Unsigned, so that the masks and shifts work on plain bits without a sign.
    const auto u = static_cast<std::uint32_t>(c);
    if (isSystemColor(c)) {
        // Dropping the flag leaves the index: -2147483633 is 0x8000000F, which gives 15. Auto (-1)
        // has the top bit set too and gives 0x7FFFFFFF, which has no entry, so it ends as nullopt.
        const auto p = paletteColorOf(static_cast<int>(u & 0x7FFFFFFFu));
        if (!p) return std::nullopt;
        return palette.color(p->group, p->role);
    }
    // Bits 24 to 30 belong to no colour: 16777216 (0x01000000) is refused rather than painted as
    // black.
    if (u & 0x7F000000u) return std::nullopt;
    // Red is the lowest byte: 33023 is 0x0080FF, so red 255, green 128, blue 0.
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

QColor toQColorOrFace(OleColor c, const QPalette& palette)
{
    if (auto q = toQColor(c, palette)) return *q;
    return palette.color(QPalette::Active, QPalette::Button);
}

QColor toQColorOrFace(OleColor c) { return toQColorOrFace(c, QApplication::palette()); }

// The alpha is dropped, and a colour that came from the palette becomes fixed numbers that no
// longer follow it.
OleColor fromQColor(const QColor& c) { return rgbColor(c.red(), c.green(), c.blue()); }

}  // namespace quella
