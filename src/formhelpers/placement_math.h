#pragma once
// Window placement arithmetic in twips, apart from any window, so it is tested
// on its own. formplacement.h applies it to forms.

namespace quella::formhelpers {

struct FormBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Keeps a normal-state form on a W x H area: a form larger than the area is
// shrunk to it when shrink is set (this program shrinks every form), then moved
// so its far edges lie inside, then its left and top are made 0 or more.
FormBox KeepOnScreen(FormBox f, double W, double H, bool shrink);

// Centres a form of size fw x fh over a window rectangle (x, y, w, h): halves
// cut toward zero, the last column and row kept on W and H, negatives made 0.
FormBox CenterOverWindow(const FormBox& form, double x, double y, double w, double h, double W, double H);

// Centres a form in an area: (area - size) / 2 cut toward zero, 0 when the form
// is as large as the area or larger.
FormBox CenterInArea(const FormBox& form, double areaWidth, double areaHeight);

// Centres a form in a screen area by plain halving: a form larger than the
// area gets a negative position, which keeping it inside then makes 0.
FormBox CenterInScreenArea(const FormBox& form, double areaWidth, double areaHeight);

// Centres a form over a window rectangle (in screen twips), or in the screen
// area when there is no window, and keeps it inside the W x H area; a
// resizable form larger than the area is shrunk to it.
FormBox CenterOverWindowInScreen(const FormBox& form, const FormBox* window, double W, double H, bool resizable);

// Centres a form over another form, keeping it on the W x H screen.
FormBox CenterOverOwner(const FormBox& form, const FormBox& owner, double W, double H);

// The placement restored from saved values; absent values are nullopt-like
// (has* false). Bounds are the work area.
struct SavedPlacement {
    bool hasLeft = false, hasTop = false, hasWidth = false, hasHeight = false;
    double left = 0, top = 0, width = 0, height = 0;
};
FormBox RestoredBox(const FormBox& entry, const SavedPlacement& saved, double offX, double offY, bool sizable, double W,
                    double H);

// A placement read back from the settings, kept only where it shows the
// window's controls inside the W x H work area: smaller than the least size
// (leastWidth x leastHeight) that shows them, or with its corner outside the
// area, it gives way to the window's own size and place.
FormBox PlacementReadBack(const FormBox& own, const FormBox& saved, double leastWidth, double leastHeight, double W,
                          double H);

// The pointer over a grid cell: the link pointer (54) over the text of the
// link column, else 0.
int GridMousePointerFor(int mouseRow, int mouseCol, int fixedRows, int linkColumn, double textWidth, double columnLeft,
                        double columnMargin, double x);

}  // namespace quella::formhelpers
