/*
 * Works out the sizes and the place of the help windows from plain numbers, without touching a
 * window. A data file's width word becomes a WidthClass, which WidthClasses turns into twips.
 */
#include "help/core/help_layout.h"

#include <algorithm>

#include "project/numbers.h"

namespace quella::help {

long WidthClasses::Of(WidthClass c) const
{
    switch (c) {
    case WidthClass::Sixth: return sixth;
    case WidthClass::Third: return third;
    case WidthClass::Half: return half;
    case WidthClass::HalfPlus1000: return half + 1000;
    }
    return third;
}

WidthClasses WidthClassesFor(double mainWindowTwips)
{
    return {static_cast<long>(RoundHalfEven(mainWindowTwips / 6)),
            static_cast<long>(RoundHalfEven(mainWindowTwips / 3)),
            static_cast<long>(RoundHalfEven(mainWindowTwips / 2))};
}

WidthClass ParseWidthClass(std::string_view text)
{
    if (text == "sixth") return WidthClass::Sixth;
    if (text == "half") return WidthClass::Half;
    if (text == "half+1000") return WidthClass::HalfPlus1000;
    // A missing or misspelt word gets a third, the middle of the three fractions.
    return WidthClass::Third;
}

bool IsHoseDischarge(std::string_view primaryTypeOfDischarge) { return Trim(primaryTypeOfDischarge) == "Hose"; }

Point PlaceBelow(const Rect& anchor, int windowWidth, int windowHeight, const Rect& screen, const Rect& available,
                 int margin)
{
    Point p{anchor.left, anchor.bottom()};
    // Example: a 300 wide window at x 1800 on a screen ending at 1920 would reach 2100, so with a
    // margin of 10 it goes to 1920 - 300 - 10 = 1610.
    if (p.x + windowWidth >= screen.right()) p.x = screen.right() - windowWidth - margin;
    if (p.y + windowHeight >= screen.bottom()) p.y = anchor.top - windowHeight;
    // Inside the available area, the top-left corner winning for a window larger than it.
    p.x = std::max(available.left, std::min(p.x, available.right() - windowWidth));
    p.y = std::max(available.top, std::min(p.y, available.bottom() - windowHeight));
    return p;
}

}  // namespace quella::help
