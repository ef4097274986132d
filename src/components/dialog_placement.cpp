/*
 * Computes form positions in twips and returns changed copies, leaving the arguments alone.
 * CenterFormOverWindow finishes through KeepFormOnScreen, while CenterFormOnScreen only centres.
 */
#include "components/dialog_placement.h"

#include "components/round_even.h"

namespace quella {

FormBounds KeepFormOnScreen(const FormBounds& form, const ScreenMetrics& screen)
{
    FormBounds f = form;
    const double w = screen.widthTwips;
    const double h = screen.heightTwips;
    // Size is cut before position, so the right and bottom corrections can't give a negative
    // place. On a screen 15360 wide, a form 6000 wide at 12000 moves to 9360.
    if (f.width > w) f.width = w;
    if (f.height > h) f.height = h;
    if (f.left + f.width > w) f.left = w - f.width;
    if (f.top + f.height > h) f.top = h - f.height;
    if (f.left < 0) f.left = 0;
    if (f.top < 0) f.top = 0;
    return f;
}

FormBounds CenterFormOverWindow(const FormBounds& form, const PixelRect& window, const ScreenMetrics& screen)
{
    const auto W = static_cast<std::int64_t>(roundHalfEven(screen.widthTwips));
    const auto H = static_cast<std::int64_t>(roundHalfEven(screen.heightTwips));
    const auto x = static_cast<std::int64_t>(roundHalfEven(window.left * static_cast<double>(screen.tx)));
    const auto y = static_cast<std::int64_t>(roundHalfEven(window.top * static_cast<double>(screen.ty)));
    const auto w =
        static_cast<std::int64_t>(roundHalfEven((window.right - window.left) * static_cast<double>(screen.tx)));
    const auto h =
        static_cast<std::int64_t>(roundHalfEven((window.bottom - window.top) * static_cast<double>(screen.ty)));
    const auto fw = static_cast<std::int64_t>(roundHalfEven(form.width));
    const auto fh = static_cast<std::int64_t>(roundHalfEven(form.height));

    // A window from pixel 100 to 500 at 15 twips gives x 1500 and w 6000, so a form 3000 wide
    // lands at 3000.
    std::int64_t L = (w - fw) / 2 + x;  // C++ division truncates toward zero
    std::int64_t T = (h - fh) / 2 + y;
    // This limit lets the form reach one twip past the edge (9361 for width 6000 on 15360);
    // KeepFormOnScreen then takes that twip back.
    if (L + form.width - 1 > W) L = W - fw + 1;
    if (T + form.height - 1 > H) T = H - fh + 1;
    if (L < 0) L = 0;
    if (T < 0) T = 0;

    FormBounds f = form;
    f.left = static_cast<double>(L);
    f.top = static_cast<double>(T);
    return KeepFormOnScreen(f, screen);
}

FormBounds CenterFormOnScreen(const FormBounds& form, const ScreenMetrics& screen)
{
    FormBounds f = form;
    // A form wider than the screen gets a negative left: 16000 on 15360 gives -320.
    f.left = (screen.widthTwips - form.width) / 2;
    f.top = (screen.heightTwips - form.height) / 2;
    return f;
}

}  // namespace quella
