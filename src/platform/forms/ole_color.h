#pragma once
// Colours as the controls, the settings file and the property bags keep them:
// red + 256*green + 65536*blue, or the top bit plus a system colour index
// (5 window, 8 window text, 15 button face, ...); -1 is Auto in the colour
// picker. Signed, as the settings file writes and reads them
// ("-2147483633" is button face).

#include <QColor>
#include <QPalette>

#include <cstdint>
#include <optional>

namespace quella {

using OleColor = std::int32_t;

constexpr OleColor kAutoColor = -1;
constexpr OleColor kSystemColorFlag = static_cast<OleColor>(0x80000000u);

constexpr OleColor rgbColor(int r, int g, int b) { return r + 256 * g + 65536 * b; }
constexpr OleColor systemColor(int index)
{
    return static_cast<OleColor>(0x80000000u | static_cast<std::uint32_t>(index));
}
constexpr bool isSystemColor(OleColor c) { return (static_cast<std::uint32_t>(c) & 0x80000000u) != 0; }

namespace SystemColorIndex {
constexpr int Window = 5;
constexpr int WindowFrame = 6;
constexpr int WindowText = 8;
constexpr int ButtonFace = 15;
constexpr int ButtonShadow = 16;
constexpr int GrayText = 17;
constexpr int ButtonText = 18;
constexpr int ButtonHighlight = 20;
constexpr int DarkShadow3D = 21;
constexpr int Light3D = 22;
}  // namespace SystemColorIndex

// A colour set from 1 to 24 means the system colour of that index.
constexpr OleColor normalizeOleColor(OleColor c) { return c >= 1 && c <= 24 ? systemColor(c) : c; }

// The colour to paint, taking system colours from the palette; nullopt for a value
// that is no colour (Auto, an unknown system colour index, stray high bits).
std::optional<QColor> toQColor(OleColor c, const QPalette& palette);

// The same, with button face for a value that is no colour.
QColor toQColorOrFace(OleColor c, const QPalette& palette);
// The same from the application's palette.
QColor toQColorOrFace(OleColor c);

OleColor fromQColor(const QColor& c);

}  // namespace quella
