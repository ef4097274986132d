#pragma once
// Placing a dropdown window against the control it belongs to, as a combo box
// places its list: below the control and left-aligned when it fits; otherwise above
// it, or below it shortened to the room there; pulled back from the right edge; and
// clear of a task bar docked at the bottom, top or right of the screen.
//
// Pure rules over numbers: the window code reads the screen and moves the window.

#include <cstdint>

namespace quella {

// A rectangle in screen pixels: left, top, right, bottom, as the system gives a
// window or task bar rectangle (right and bottom one past the last pixel).
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The screen as the placement sees it: twips per pixel and the full size in twips.
struct ScreenMetrics {
    float tx = 15.0f;
    float ty = 15.0f;
    double widthTwips = 1024 * 15.0;
    double heightTwips = 768 * 15.0;

    static ScreenMetrics fromPixels(std::int32_t widthPx, std::int32_t heightPx, float tx, float ty)
    {
        return ScreenMetrics{tx, ty, widthPx * static_cast<double>(tx), heightPx * static_cast<double>(ty)};
    }
};

enum class TaskbarEdge : std::int16_t { Bottom = 0, Top = 1, Left = 2, Right = 3 };

// The edge a task bar with this rectangle is docked to.
TaskbarEdge GetTaskbarEdge(const PixelRect& taskbar, const ScreenMetrics& screen);

// The task bar's thickness across its edge, in whole twips.
std::int32_t GetTaskbarSize(const PixelRect& taskbar, const ScreenMetrics& screen);

// A task bar rectangle such as the system's application-bar query gives, derived
// from the screen's size and its available area (both in pixels, the available
// area as left, top, width, height). The widest strip the available area leaves
// free is taken as the task bar, the bottom first on a tie, then top, right, left.
// With no strip, a bar of no thickness at the bottom.
PixelRect TaskbarRectFromAvailableArea(std::int32_t screenWidthPx, std::int32_t screenHeightPx, std::int32_t availLeft,
                                       std::int32_t availTop, std::int32_t availWidth, std::int32_t availHeight);

// Where the dropdown goes (twips), and its height, which may have been shortened.
struct DropdownPlacement {
    std::int32_t left = 0;
    std::int32_t top = 0;
    double height = 0;
};

// control: the control's screen rectangle in pixels; form size in twips.
DropdownPlacement PositionDropdown(const ScreenMetrics& screen, const PixelRect& taskbar, const PixelRect& control,
                                   double formWidth, double formHeight);

}  // namespace quella
