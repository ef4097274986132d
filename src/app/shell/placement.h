#pragma once
// Window placement kept in the program settings file, one section per window:
// "Left", "Top", "Width", "Height" in twips and "WindowState" (0 normal,
// 1 minimised, 2 maximised). Read and written through the program-INI
// primitives, so it works before the settings accessor is set up.

#include "settings/startup_folders.h"

#include <string_view>

namespace quella {

struct FormPlacement {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    int windowState = 0;
};

// Brings stored values back onto a screen of the given size (twips): a position
// below 0 or beyond the screen becomes 0; a size of 0 or less, or beyond the
// screen, becomes the screen's; a state other than 0, 1 or 2 becomes 0.
FormPlacement ClampPlacement(double left, double top, double width, double height, int windowState, double screenWidth,
                             double screenHeight);

// The placement stored in `section`; a missing value gives the top-left corner
// and half the screen in each direction.
FormPlacement ReadFormPlacement(const StartupFolders& ini, std::string_view section, double screenWidth,
                                double screenHeight);

// Stores the placement: position and size only in the normal state (so a
// minimised or maximised window keeps its last normal placement), the state always.
void WriteFormPlacement(StartupFolders& ini, std::string_view section, const FormPlacement& placement);

}  // namespace quella
