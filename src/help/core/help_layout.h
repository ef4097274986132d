#pragma once
// What both help windows share: the width classes taken from the main window's
// width, the discharge word, and where a window goes below its field.
#include <string>
#include <string_view>

namespace quella::help {

enum class WidthClass { Sixth, Third, Half, HalfPlus1000 };

// The description widths, in twips, from the main window's width in twips;
// each to the nearest whole twip, halves to even.
struct WidthClasses {
    long sixth = 0, third = 0, half = 0;
    long Of(WidthClass c) const;
};
WidthClasses WidthClassesFor(double mainWindowTwips);
// "sixth", "third", "half", "half+1000" as the data files write them.
WidthClass ParseWidthClass(std::string_view text);

// "Hose" when the trimmed primary type of discharge is "Hose" exactly, else "Sprinkler".
bool IsHoseDischarge(std::string_view primaryTypeOfDischarge);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// The window's top-left corner, in pixels. Below the anchor; where its right edge
// would reach the screen's right edge (touching counts) it ends `margin` inside
// it; where its bottom would reach the screen's bottom it goes above the anchor,
// its bottom on the anchor's top. `screen` is the anchor's whole screen; the
// result is then kept inside `available` (that screen less its panels) so that
// no part of the window is lost off the screen.
struct Point {
    int x = 0, y = 0;
};
Point PlaceBelow(const Rect& anchor, int windowWidth, int windowHeight, const Rect& screen, const Rect& available,
                 int margin);

}  // namespace quella::help
