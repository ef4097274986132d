/*
 * Places a dropdown in twips from rectangles given in pixels. PositionDropdown asks GetTaskbarEdge
 * and GetTaskbarSize which side the task bar occupies and how much room it takes, then chooses
 * below, above or shortened. TaskbarRectFromAvailableArea builds a rectangle those two can read
 * when only the free screen area is known. The functions share no state.
 */
#include "components/combo_position.h"

#include <array>

#include "components/round_even.h"

namespace quella {

namespace {

struct ScreenPixels {
    double sw;
    double sh;
};

// The quotient is rounded because a value a hair under 768 would upset the edge tests, which
// compare it with whole pixel coordinates.
ScreenPixels screenPixels(const ScreenMetrics& s)
{
    return {roundHalfEven(s.widthTwips / s.tx), roundHalfEven(s.heightTwips / s.ty)};
}

}  // namespace

// Recognises an edge by how the bar overhangs the screen. On 1024 × 768, {-1, 740, 1025, 769} is
// Bottom and {-1, -1, 1025, 28} is Top. Both also pass the right side, so they must be tested
// before Right. A rectangle that fits no rule counts as Bottom.
TaskbarEdge GetTaskbarEdge(const PixelRect& r, const ScreenMetrics& screen)
{
    const auto [sw, sh] = screenPixels(screen);
    if (r.top > 0 && r.bottom > sh) return TaskbarEdge::Bottom;
    if (r.top < 0 && r.bottom < sh) return TaskbarEdge::Top;
    if (r.right > sw) return r.left > 0 ? TaskbarEdge::Right : TaskbarEdge::Bottom;
    if (r.left < 0 && r.right < sw) return TaskbarEdge::Left;
    return TaskbarEdge::Bottom;
}

std::int32_t GetTaskbarSize(const PixelRect& r, const ScreenMetrics& screen)
{
    const auto [sw, sh] = screenPixels(screen);
    switch (GetTaskbarEdge(r, screen)) {
    // Only the part on the screen counts, not the overhanging pixel: a bar with its top at 740 of
    // 768 is 28 pixels, or 420 twips at 15 per pixel.
    case TaskbarEdge::Bottom: return roundToLong(screen.ty * (sh - r.top));
    case TaskbarEdge::Top: return roundToLong(screen.ty * static_cast<double>(r.bottom));
    case TaskbarEdge::Left: return roundToLong(screen.tx * static_cast<double>(r.right));
    case TaskbarEdge::Right: return roundToLong(screen.tx * (sw - r.left));
    }
    return 0;
}

PixelRect TaskbarRectFromAvailableArea(std::int32_t sw, std::int32_t sh, std::int32_t availLeft, std::int32_t availTop,
                                       std::int32_t availWidth, std::int32_t availHeight)
{
    const std::int32_t availRight = availLeft + availWidth;
    const std::int32_t availBottom = availTop + availHeight;
    // The rectangles reach one pixel past the screen on their other sides, as the
    // system's task bar does, so that the edge rules recognise them.
    const std::array<std::pair<std::int32_t, PixelRect>, 4> strips{{
        {sh - availBottom, PixelRect{-1, availBottom, sw + 1, sh + 1}},
        {availTop, PixelRect{-1, -1, sw + 1, availTop}},
        {sw - availRight, PixelRect{availRight, -1, sw + 1, sh + 1}},
        {availLeft, PixelRect{-1, -1, availLeft, sh + 1}},
    }};
    std::int32_t best = 0;
    PixelRect result{-1, sh, sw + 1, sh + 1};
    for (const auto& [thickness, rect] : strips) {
        // The strict comparison makes the array's order the tie-break, and starting from 0 keeps
        // empty strips out.
        if (thickness > best) {
            best = thickness;
            result = rect;
        }
    }
    return result;
}

DropdownPlacement PositionDropdown(const ScreenMetrics& screen, const PixelRect& taskbar, const PixelRect& control,
                                   double formWidth, double formHeight)
{
    const TaskbarEdge edge = GetTaskbarEdge(taskbar, screen);
    const double thickness = GetTaskbarSize(taskbar, screen);
    const double bottomAllowance = edge == TaskbarEdge::Bottom ? thickness : 0;
    const double topAllowance = edge == TaskbarEdge::Top ? thickness : 0;
    const double rightAllowance = edge == TaskbarEdge::Right ? thickness : 0;

    const double hc = roundHalfEven(screen.ty * static_cast<double>(control.bottom - control.top));
    double x = roundHalfEven(screen.tx * static_cast<double>(control.left));
    double y = roundHalfEven(screen.ty * static_cast<double>(control.bottom));

    const double screenH = screen.heightTwips;
    const double screenW = screen.widthTwips;
    // 300 twips stay free at the screen's edge. With a screen height of 11520, y 10500 and a 420
    // bar at the bottom, 300 remain below; a control 300 high leaves 9900 above.
    const double roomBelow = roundHalfEven(screenH - y - 300 - bottomAllowance);
    const double roomAbove = roundHalfEven(y - hc - 300 - topAllowance);

    double height = formHeight;
    if (y + height <= screenH - 300 - bottomAllowance - topAllowance) {
        // fits below the control
    } else if (roomAbove > roomBelow) {
        // Steps over the control as well as the dropdown: 10500 - 3000 - 300 = 7200.
        y = roundHalfEven(y - height - hc);
        if (y < 300) {
            y = topAllowance + 300;
            // With this height the shortened dropdown ends exactly at the control's top edge.
            height = roomAbove;
        }
    } else {
        height = roomBelow;
    }

    if (x + formWidth + 100 > screenW) x = roundHalfEven(screenW - formWidth - 100 - rightAllowance);
    // Done last, so a dropdown wider than the screen keeps its left edge visible.
    if (x <= 0) x = 0;

    // x and y are whole numbers by now, so the casts drop nothing.
    return DropdownPlacement{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), height};
}

}  // namespace quella
