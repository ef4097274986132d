#pragma once
// The view port of a data window on its controls: View_Port (the visible
// area), View (the fixed-size picture with the window's controls), the two
// scroll bars and the corner box. The guards against re-entry are members:
// the window's Resize and the bars' Change and Scroll are handled here.

#include <functional>

#include "platform/forms/controls.h"
#include "platform/forms/picturebox.h"
#include "project/viewport.h"

namespace quella::forms {
class Form;
class MdiForm;
}  // namespace quella::forms

namespace quella::formhelpers {

class ViewPortForm {
public:
    // Hooks the events; call SetUpViewPort from the window's load.
    ViewPortForm(forms::Form& form, forms::PictureBox& port, forms::PictureBox& view, forms::ScrollBar& hBar,
                 forms::ScrollBar& vBar, forms::PictureBox& corner);

    // Brings the window to the size that shows the whole picture (also the
    // reset commands of the main window).
    void SetUpViewPort();
    // The window's resize.
    void ResizeViewPortForm();
    void UpdateViewPortScrollBars();

    // The picture takes what the window gives it beyond its size now (its
    // smallest): at each resize it grows to the free client area, and layout
    // places the controls on it. SetUpViewPort brings it back to that size.
    void setGrowing(std::function<void()> layout);
    // The picture's own size (twips): a growing one's smallest, whatever a
    // maximised window grew it to; the window is sized to it as it opens.
    double OwnWidth() const;
    double OwnHeight() const;

    // Keeps the window within a room smaller than it (twips, where its Left
    // and Top are measured: the main window's inner area for a child window,
    // the screen for a window of its own): no larger than the room, moved
    // inside it, the picture scrolling in what remains.
    void FitWithin(double roomLeft, double roomTop, double roomWidth, double roomHeight);
    // The same, the room being the main window's area that holds the child.
    void FitWithinArea(const forms::MdiForm& host);

    // The bar thickness in twips: the platform's own scroll bar thickness.
    int barSize() const { return bar_; }
    // A tool bar docked along the window's top edge takes this much of its
    // inner height (twips); the port and its bars stand below it.
    void setTopInset(int twips) { top_ = twips; }
    int topInset() const { return top_; }

private:
    int tw(double v) const;
    void arrange();
    void growView();
    forms::Form& form_;
    forms::PictureBox& port_;
    forms::PictureBox& view_;
    forms::ScrollBar& h_;
    forms::ScrollBar& v_;
    forms::PictureBox& corner_;
    int bar_;
    int top_ = 0;
    bool resizing_ = false;
    bool scrolling_ = false;
    std::function<void()> layout_;
    int minWidth_ = 0;
    int minHeight_ = 0;
    // Set up while not in its normal state: sized to the picture once restored.
    bool setUpOnRestore_ = false;
};

}  // namespace quella::formhelpers
