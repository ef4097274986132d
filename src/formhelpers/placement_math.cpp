/*
 * Works out where a form's box goes without touching a window: a box comes in and a new one goes
 * back. The centring functions differ in rounding and in how they treat the far edge, so one can't
 * simply stand in for another. The restoring functions replace saved values that fall outside the
 * area instead of moving them to its edge.
 */
#include "formhelpers/placement_math.h"

#include <cmath>

namespace quella::formhelpers {

FormBox KeepOnScreen(FormBox f, double W, double H, bool shrink)
{
    if (shrink) {
        if (f.width > W) f.width = W;
        if (f.height > H) f.height = H;
    }
    // Far edges go first and the zero checks last, so a form too large for the area shows its top
    // left corner: width 1200 at left 50 in W = 1000 goes to -200, then to 0.
    if (f.left + f.width > W) f.left = W - f.width;
    if (f.top + f.height > H) f.top = H - f.height;
    if (f.left < 0) f.left = 0;
    if (f.top < 0) f.top = 0;
    return f;
}

FormBox CenterOverWindow(const FormBox& form, double x, double y, double w, double h, double Win, double Hin)
{
    const double W = std::nearbyint(Win), H = std::nearbyint(Hin);
    const long long fw = std::llround(form.width), fh = std::llround(form.height);
    const long long iw = std::llround(w), ih = std::llround(h);
    // Integer division cuts the half toward zero: w = 1001, fw = 600 and x = 100 give 401 / 2 +
    // 100 = 300.
    long long L = (iw - fw) / 2 + std::llround(x);
    long long T = (ih - fh) / 2 + std::llround(y);
    // The starting column counts as part of the form, so a width of 600 in W = 1000 may start at
    // 401 at most: 401 + 599 = 1000.
    if (L + form.width - 1 > W) L = static_cast<long long>(W) - fw + 1;
    if (T + form.height - 1 > H) T = static_cast<long long>(H) - fh + 1;
    if (L < 0) L = 0;
    if (T < 0) T = 0;
    FormBox out = form;
    out.left = static_cast<double>(L);
    out.top = static_cast<double>(T);
    return out;
}

FormBox CenterInArea(const FormBox& form, double areaWidth, double areaHeight)
{
    FormBox out = form;
    out.left = form.width >= areaWidth ? 0 : std::trunc((areaWidth - form.width) / 2);
    out.top = form.height >= areaHeight ? 0 : std::trunc((areaHeight - form.height) / 2);
    return out;
}

FormBox CenterInScreenArea(const FormBox& form, double areaWidth, double areaHeight)
{
    FormBox out = form;
    out.left = (areaWidth - form.width) / 2;
    out.top = (areaHeight - form.height) / 2;
    return out;
}

FormBox CenterOverWindowInScreen(const FormBox& form, const FormBox* window, double W, double H, bool resizable)
{
    const FormBox centred = window
                                ? CenterOverWindow(form, window->left, window->top, window->width, window->height, W, H)
                                : CenterInScreenArea(form, W, H);
    // KeepOnScreen compares left + width with W, without the - 1, so a left of 401 from
    // CenterOverWindow becomes 400 here.
    return KeepOnScreen(centred, W, H, resizable);
}

FormBox CenterOverOwner(const FormBox& form, const FormBox& owner, double W, double H)
{
    FormBox out = form;
    out.left = owner.left + std::trunc((owner.width - form.width) / 2);
    out.top = owner.top + std::trunc((owner.height - form.height) / 2);
    if (out.left + form.width - 1 > W) out.left = W - form.width + 1;
    if (out.top + form.height - 1 > H) out.top = H - form.height + 1;
    if (out.left < 0) out.left = 0;
    if (out.top < 0) out.top = 0;
    return out;
}

FormBox RestoredBox(const FormBox& entry, const SavedPlacement& s, double offX, double offY, bool sizable, double W,
                    double H)
{
    double L, T;
    if (!s.hasLeft) {
        // No saved position: the form stays where it is, without offsets.
        L = entry.left;
        T = entry.top;
    } else {
        L = s.left + offX;
        // The offset also applies when the top falls back to the entry's own.
        T = (s.hasTop ? s.top : entry.top) + offY;
    }
    double Wd = entry.width, Ht = entry.height;
    if (sizable) {
        Wd = s.hasWidth ? s.width : entry.width;
        Ht = s.hasHeight ? s.height : entry.height;
    }
    // Just the corner is tested, so a form may still reach past the far edge. A size out of range
    // gives way to the entry's size and isn't cut to W or H.
    if (L < 0 || L > W) L = 0;
    if (T < 0 || T > H) T = 0;
    if (Wd <= 0 || Wd > W) Wd = entry.width;
    if (Ht <= 0 || Ht > H) Ht = entry.height;
    return FormBox{L, T, Wd, Ht};
}

FormBox PlacementReadBack(const FormBox& own, const FormBox& saved, double leastWidth, double leastHeight, double W,
                          double H)
{
    // One failed test discards all four saved values.
    const bool tooSmall = saved.width < leastWidth || saved.height < leastHeight;
    const bool outside = saved.left < 0 || saved.top < 0 || saved.left > W || saved.top > H;
    return tooSmall || outside ? own : saved;
}

int GridMousePointerFor(int mouseRow, int mouseCol, int fixedRows, int linkColumn, double textWidth, double columnLeft,
                        double columnMargin, double x)
{
    bool over = false;
    if (mouseRow >= fixedRows && mouseCol == linkColumn) {
        // The text plus a margin on both sides: left 1000, text 500 and margin 50 reach to 1600,
        // and x = 1600 still counts as over the link.
        const float extent = static_cast<float>(textWidth + columnLeft + 2 * columnMargin);
        over = extent >= static_cast<float>(x);
    }
    return over ? 54 : 0;
}

}  // namespace quella::formhelpers
