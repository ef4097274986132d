/*
 * Turns a stored control colour into a QColor for painting: plain values are split into bytes,
 * flagged ones are looked up in the application's palette at the time of the call.
 */
#include "units/ui/ole_color.h"

#include <QApplication>
#include <QPalette>

namespace quella {

QColor ToQColor(OleColor c) {
    // Red is the lowest byte, so 0x0000FF is pure red; bits 24 to 30 are ignored. An index from 1
    // to 24 without the flag is near-black here unless NormalizeOleColor ran first.
    if ((c & kSysColorFlag) == 0) return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    const QPalette p = QApplication::palette();
    switch (static_cast<int>(c & 0xFF)) {
    case SysColorIndex::Window: return p.color(QPalette::Base);
    case SysColorIndex::WindowFrame: return p.color(QPalette::Shadow);
    case SysColorIndex::WindowText: return p.color(QPalette::Text);
    case SysColorIndex::ButtonFace: return p.color(QPalette::Button);
    case SysColorIndex::ButtonShadow: return p.color(QPalette::Dark);
    case SysColorIndex::GrayText: return p.color(QPalette::Disabled, QPalette::Text);
    case SysColorIndex::ButtonHighlight: return p.color(QPalette::Light);
    case SysColorIndex::DarkShadow3D: return p.color(QPalette::Shadow);
    case SysColorIndex::Light3D: return p.color(QPalette::Midlight);
    case 18: return p.color(QPalette::ButtonText);
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 4: return p.color(QPalette::Window);
    case 7: return p.color(QPalette::WindowText);
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    // An index without a case above, such as 1, gets the window background.
    default: return p.color(QPalette::Window);
    }
}

}  // namespace quella
