/*
 * Converts lengths between twips and pixels, asking the screen again at each call, so a changed
 * dpi counts from the next conversion on.
 */
#include "platform/forms/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace quella::forms {
namespace {
double dpiX()
{
    if (auto* s = QGuiApplication::primaryScreen()) {
        const double d = s->logicalDotsPerInchX();
        // Keeps a zero dpi from reaching the divisions below.
        if (d > 1) return d;
    }
    return 96.0;
}
double dpiY()
{
    if (auto* s = QGuiApplication::primaryScreen()) {
        const double d = s->logicalDotsPerInchY();
        if (d > 1) return d;
    }
    return 96.0;
}
}  // namespace

double twipsPerPixelX() { return 1440.0 / dpiX(); }
double twipsPerPixelY() { return 1440.0 / dpiY(); }
// Rounds to the nearest pixel: at 96 dpi 100 twips are 6.67, so 7 pixels, which convert back to
// 105.
int pixelsFromTwipsX(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelX())); }
int pixelsFromTwipsY(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelY())); }
double twipsFromPixelsX(int pixels) { return pixels * twipsPerPixelX(); }
double twipsFromPixelsY(int pixels) { return pixels * twipsPerPixelY(); }

}  // namespace quella::forms
