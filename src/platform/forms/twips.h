#pragma once
// Twips: 1440 to the logical inch. At 96 dpi 15 twips make a pixel; the factor
// follows the primary screen's logical dpi.

namespace quella::forms {

double twipsPerPixelX();
double twipsPerPixelY();

int pixelsFromTwipsX(double twips);
int pixelsFromTwipsY(double twips);
double twipsFromPixelsX(int pixels);
double twipsFromPixelsY(int pixels);

}  // namespace quella::forms
