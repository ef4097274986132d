#pragma once
// The view port of the data windows: each window lays its controls on one
// fixed-size inner picture and shows it through a port that scrolls when the
// window is smaller. This is the arithmetic, in whole twips; the forms side
// (formhelpers/viewport_form.h) applies it to the window's controls.

namespace quella {

enum class ViewWindowState { Normal, Minimized, Maximized };

// The scroll bar thickness and corner size the windows were laid out with.
constexpr int ViewPortBarSize = 255;

// The window: outer size and inner size (sw, sh).
struct ViewWindow {
    int width = 0;
    int height = 0;
    int innerWidth = 0;
    int innerHeight = 0;
    ViewWindowState state = ViewWindowState::Normal;
};

struct ViewRect {
    bool visible = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ViewPortLayout {
    ViewRect hBar;
    ViewRect vBar;
    ViewRect corner;
    ViewRect port;  // always visible
    bool portBorder = false;
};

struct ViewSize {
    int width = 0;
    int height = 0;
};

// Set-up: the window size that shows the whole picture (frame + picture + 10),
// or nothing to do for a minimised or maximised window.
bool SetUpViewPortSize(const ViewWindow& w, int viewWidth, int viewHeight, ViewSize& newWindowSize);

// Never larger than the picture: the new outer window size, or false when the
// window stays as it is.
bool FitFormToViewPort(const ViewWindow& w, int viewWidth, int viewHeight, ViewSize& newWindowSize,
                       int barSize = ViewPortBarSize);

// Where the scroll bars, the corner and the port go for the window's inner size.
ViewPortLayout ArrangeViewPortScrollBars(int innerWidth, int innerHeight, int viewWidth, int viewHeight,
                                         int barSize = ViewPortBarSize);

struct ScrollRanges {
    int hMax = 0;
    int hLarge = 1;
    int vMax = 0;
    int vLarge = 1;
    bool hValueSet = false;  // the bar's value must become hMax
    bool vValueSet = false;
    int offsetX = 0;  // the picture then sits at (-offsetX, -offsetY)
    int offsetY = 0;
};

// After a size change of the port (pw by ph) with the picture scrolled to (cx, cy).
ScrollRanges UpdateViewPortScrollBars(int portWidth, int portHeight, int viewWidth, int viewHeight, int cx, int cy);

}  // namespace quella
