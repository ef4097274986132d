/*
 * Loads and saves one window's placement in a named section of the program settings. Reading
 * fetches each value with a fallback, then passes them all through ClampPlacement, so out-of-range
 * numbers are replaced on the way in. Writing does no clamping and leaves any correction to the
 * next read.
 */
#include "app/shell/placement.h"

#include <cmath>
#include <string>

namespace quella {

FormPlacement ClampPlacement(double left, double top, double width, double height, int windowState, double screenWidth,
                             double screenHeight)
{
    FormPlacement p;
    // Each value is judged alone and replaced, not shifted: on a 15000 wide screen a left of -200
    // becomes 0, and a width of 16000 becomes 15000.
    p.left = (left < 0 || left > screenWidth) ? 0 : left;
    p.top = (top < 0 || top > screenHeight) ? 0 : top;
    p.width = (width <= 0 || width > screenWidth) ? screenWidth : width;
    p.height = (height <= 0 || height > screenHeight) ? screenHeight : height;
    p.windowState = (windowState >= 0 && windowState <= 2) ? windowState : 0;
    return p;
}

FormPlacement ReadFormPlacement(const StartupFolders& ini, std::string_view section, double screenWidth,
                                double screenHeight)
{
    // Floored to whole twips because the fallback is an integer: 15361 gives 7680.
    const auto halfWidth = static_cast<std::int32_t>(std::floor(screenWidth / 2));
    const auto halfHeight = static_cast<std::int32_t>(std::floor(screenHeight / 2));
    const double left = ini.ReadProgramIniLong(section, "Left", 0);
    const double top = ini.ReadProgramIniLong(section, "Top", 0);
    const double width = ini.ReadProgramIniLong(section, "Width", halfWidth);
    const double height = ini.ReadProgramIniLong(section, "Height", halfHeight);
    const int state = ini.ReadProgramIniInteger(section, "WindowState", 0);
    return ClampPlacement(left, top, width, height, state, screenWidth, screenHeight);
}

namespace {
// Rounded to a whole number, since the values are read back as Long: 1200.5 is stored as 1201.
std::string WholeText(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }
}  // namespace

void WriteFormPlacement(StartupFolders& ini, std::string_view section, const FormPlacement& placement)
{
    if (placement.windowState == 0) {
        ini.WriteProgramIniString(section, "Left", WholeText(placement.left));
        ini.WriteProgramIniString(section, "Top", WholeText(placement.top));
        ini.WriteProgramIniString(section, "Width", WholeText(placement.width));
        ini.WriteProgramIniString(section, "Height", WholeText(placement.height));
    }
    ini.WriteProgramIniString(section, "WindowState", std::to_string(placement.windowState));
}

}  // namespace quella
