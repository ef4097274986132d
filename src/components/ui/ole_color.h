#pragma once
// Colours as the components store them: red + 256*green + 65536*blue, or the top
// bit plus a system colour index; -1 is Auto in the colour picker.

#include <QColor>
#include <QPalette>

#include <cstdint>
#include <optional>

namespace quella {

using OleColor = std::int32_t;

constexpr OleColor kAutoColor = -1;

constexpr OleColor rgbColor(int r, int g, int b) { return r + 256 * g + 65536 * b; }
constexpr OleColor systemColor(int index) { return static_cast<OleColor>(0x80000000u | static_cast<std::uint32_t>(index)); }

namespace SystemColorIndex {
constexpr int ButtonFace = 15;
constexpr int ButtonShadow = 16;
constexpr int ButtonText = 18;
constexpr int Highlight3D = 20;
constexpr int Light3D = 22;
}  // namespace SystemColorIndex

// The colour to paint, taking system colours from the palette; nullopt for a value
// that is no colour (Auto, an unknown system colour index, stray high bits).
std::optional<QColor> toQColor(OleColor c, const QPalette& palette);

// The same, with button face for a value that is no colour.
QColor toQColorOrFace(OleColor c, const QPalette& palette);

OleColor fromQColor(const QColor& c);

}  // namespace quella
