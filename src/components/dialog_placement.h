#pragma once
// Where the common dialog component puts its hidden owner form before a dialog:
// centred over a window, or in the middle of the screen, and kept on the screen.
// The bounds are the screen's full size. Twips throughout, except the window
// rectangle, which is in pixels as the system gives it.

#include <cstdint>

#include "components/combo_position.h"

namespace quella {

struct FormBounds {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const FormBounds&, const FormBounds&) = default;
};

// Centres the form over the window and keeps it on the screen (a form larger than
// the screen is shrunk to it). Coordinates are not limited to 16 bits.
FormBounds CenterFormOverWindow(const FormBounds& form, const PixelRect& window, const ScreenMetrics& screen);

// The form in the middle of the screen, its size unchanged.
FormBounds CenterFormOnScreen(const FormBounds& form, const ScreenMetrics& screen);

// Shrinks a form larger than the screen, then moves it inside.
FormBounds KeepFormOnScreen(const FormBounds& form, const ScreenMetrics& screen);

}  // namespace quella
