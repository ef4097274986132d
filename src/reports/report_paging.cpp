/*
 * Turns page settings, box texts and mouse clicks into page numbers and zoom values within bounds.
 * The functions hold no state; PreviewRange supplies the range that PagingFor and PageFromBoxText
 * work with, and the Checked functions guard the values stored as options.
 */
#include "reports/report_paging.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "project/numbers.h"

namespace quella {

int PrintRangeLast(int pageCount, int startingPage, int endingPage)
{
    // Of 10 pages starting at 3, an ending page of 7 gives 7, while 3 or 12 gives 10.
    if (endingPage > 0 && endingPage < pageCount && endingPage > startingPage) return endingPage;
    return pageCount;
}

PageRange PreviewRange(int pageCount, int startingPage, int endingPage)
{
    // At least 1, since std::clamp needs its lower bound not above its upper one.
    const int count = std::max(1, pageCount);
    PageRange r;
    r.first = std::clamp(startingPage, 1, count);
    r.last = std::clamp(PrintRangeLast(count, startingPage, endingPage), r.first, count);
    return r;
}

PagingState PagingFor(int shownPage, const PageRange& range, int pageCount)
{
    if (pageCount <= 1) return {};
    return {shownPage > range.first, shownPage < range.last};
}

namespace {

std::optional<double> NumberOf(std::string_view text)
{
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    if (auto v = ParseLocaleNumber(t, ".")) return v;
    return std::nullopt;
}

}  // namespace

std::optional<int> PageFromBoxText(std::string_view text, const PageRange& range, int startingPage)
{
    const auto v = NumberOf(text);
    if (!v) return std::nullopt;
    const int n = static_cast<int>(RoundHalfEven(*v));
    // With starting page 3, "2" means document page 4, which is then held within the range.
    return std::clamp(DocumentPageOf(n, startingPage), range.first, range.last);
}

std::optional<int> ZoomFromTypedText(std::string_view text)
{
    if (Trim(text).empty()) return std::nullopt;
    const auto v = NumberOf(text);
    if (!v || *v > 200) return 200;
    if (*v < 1) return 1;
    return static_cast<int>(RoundHalfEven(*v));
}

std::optional<int> ZoomFromChoice(std::string_view text)
{
    const auto v = NumberOf(text);
    if (!v) return std::nullopt;
    return std::max(1, static_cast<int>(RoundHalfEven(*v)));
}

int ZoomAfterClick(int zoom, int button)
{
    if (button == 1 && zoom <= 200) return zoom + 10;
    if (button == 2 && zoom >= 10) return std::max(1, zoom - 10);
    return zoom;
}

namespace {

int Checked(double value, int fallback, int lowest)
{
    // Infinities, NaN and large values are turned away before the cast to int. A value of 0.4
    // passes but rounds to 0, so a starting page falls back to 1.
    if (!std::isfinite(value) || value <= 0 || value >= 32767) return fallback;
    const int whole = static_cast<int>(RoundHalfEven(value));
    return whole < lowest ? fallback : whole;
}

}  // namespace

int CheckedStartingPage(double value) { return Checked(value, 1, 1); }
int CheckedEndingPage(double value) { return Checked(value, 0, 0); }
int CheckedLineSpacing(double value) { return Checked(value, 100, 1); }

}  // namespace quella
