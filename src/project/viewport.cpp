/*
 * Works out window, port and scroll bar geometry from plain sizes and keeps no state. The two
 * window sizing functions take outer minus inner size as the frame, and leave the output untouched
 * when they return false. The port size from ArrangeViewPortScrollBars is what
 * UpdateViewPortScrollBars needs for its ranges.
 */
#include "project/viewport.h"

#include <algorithm>

namespace quella {

bool SetUpViewPortSize(const ViewWindow& w, int vw, int vh, ViewSize& out)
{
    if (w.state != ViewWindowState::Normal) return false;
    out.width = w.width - w.innerWidth + vw + 10;
    out.height = w.height - w.innerHeight + vh + 10;
    return true;
}

bool FitFormToViewPort(const ViewWindow& win, int vw, int vh, ViewSize& out, int bar)
{
    const int sw = win.innerWidth, sh = win.innerHeight;
    // A window too low for the picture needs room for a vertical bar. An inner 1500 by 700 with a
    // 1000 by 800 picture and a 255 bar gives 1255 by 700, so the window narrows by 245.
    int w = sh < vh ? vw + bar : vw;
    int h = sw < vw ? vh + bar : vh;
    w = std::min(w, sw);
    h = std::min(h, sh);
    if (w >= vw && h >= vh) {
        w = vw;
        h = vh;
    }
    if (w == sw && h == sh) return false;
    out.width = win.width + w - sw;
    out.height = win.height + h - sh;
    return true;
}

ViewPortLayout ArrangeViewPortScrollBars(int sw, int sh, int vw, int vh, int bar)
{
    ViewPortLayout l;
    int pw = std::max(0, sw - bar);
    int ph = std::max(0, sh - bar);
    const bool horizontal = sw < vw;
    const bool vertical = sh < vh;
    if (vertical && !horizontal) {
        l.vBar = {true, pw, 0, bar, sh};
        ph = sh;
    } else if (horizontal && !vertical) {
        l.hBar = {true, 0, ph, sw, bar};
        pw = sw;
    } else if (horizontal && vertical) {
        l.hBar = {true, 0, ph, pw, bar};
        l.vBar = {true, pw, 0, bar, ph};
        l.corner = {true, pw, ph, bar, bar};
    } else {
        pw = vw;
        ph = vh;
    }
    pw = std::min(pw, vw);
    ph = std::min(ph, vh);
    const int freeW = l.vBar.visible ? sw - bar : sw;
    const int freeH = l.hBar.visible ? sh - bar : sh;
    // Spare room is halved: 1200 free for a 1000 picture puts the port at 100.
    const int x = vw < freeW ? (freeW - vw) / 2 : 0;
    const int y = vh < freeH ? (freeH - vh) / 2 : 0;
    l.portBorder = x > 10 || y > 10;
    l.port = {true, x, y, pw, ph};
    return l;
}

ScrollRanges UpdateViewPortScrollBars(int pw, int ph, int vw, int vh, int cx, int cy)
{
    ScrollRanges r;
    r.hMax = std::max(0, vw - pw);
    // The added 1 keeps the step above zero for a port of no width.
    r.hLarge = pw / 4 + 1;
    // A port that grew can leave the old offset past the new maximum; it is pulled back to it.
    if (r.hMax < cx) {
        r.hValueSet = true;
        cx = r.hMax;
    }
    r.vMax = std::max(0, vh - ph);
    r.vLarge = ph / 4 + 1;
    if (r.vMax < cy) {
        r.vValueSet = true;
        cy = r.vMax;
    }
    r.offsetX = cx;
    r.offsetY = cy;
    return r;
}

}  // namespace quella
