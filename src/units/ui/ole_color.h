#pragma once
// Colours as the unit controls keep them: red + 256*green + 65536*blue, or
// 0x80000000 plus a system colour index (5 window, 8 window text, 15 button face, ...).

#include <QColor>
#include <cstdint>

namespace quella {

using OleColor = std::uint32_t;

constexpr OleColor kSysColorFlag = 0x80000000u;
constexpr OleColor SysColor(int index) { return kSysColorFlag | static_cast<OleColor>(index); }

namespace SysColorIndex {
constexpr int WindowFrame = 6;
constexpr int Window = 5;
constexpr int WindowText = 8;
constexpr int ButtonFace = 15;
constexpr int ButtonShadow = 16;
constexpr int GrayText = 17;
constexpr int ButtonHighlight = 20;
constexpr int DarkShadow3D = 21;
constexpr int Light3D = 22;
}  // namespace SysColorIndex

// A colour set from 1 to 24 means the system colour of that index.
constexpr OleColor NormalizeOleColor(OleColor c) { return c >= 1 && c <= 24 ? SysColor(static_cast<int>(c)) : c; }

// The colour to paint with; system colours come from the application's palette.
QColor ToQColor(OleColor c);

}  // namespace quella
