#pragma once
// A horizontal splitter bar the user drags up and down inside a container; the
// control above and the control below follow the bar and the container's size.
// And the busy pointers that nest: each keeps the hourglass for its lifetime,
// and only the outermost one gives back the default pointer.

#include "platform/forms/control.h"
#include "platform/forms/picturebox.h"

namespace quella::forms {
class Screen;
}

namespace quella::formhelpers {

class HorizontalSplitter {
public:
    HorizontalSplitter() = default;
    HorizontalSplitter(const HorizontalSplitter&) = delete;
    HorizontalSplitter& operator=(const HorizontalSplitter&) = delete;

    // The children must already sit on the container.
    void Init(forms::PictureBox& container, forms::Control& bar, forms::Control* topChild, forms::Control* bottomChild);
    void Refresh();

    long BarHeight() const;
    void setBarHeight(long h);
    void setMinimumSplitterBarTopMargin(long m) { topMargin_ = m; }
    void setMinimumSplitterBarBottomMargin(long m) { bottomMargin_ = m; }

    // The bar's mouse, with y relative to the bar's top (also hooked to the bar's events).
    void barMouseDown();
    void barMouseMove(double y);
    void barMouseUp();
    bool dragging() const { return dragging_; }

    void MoveContainer(long left, long top, long width, long height);

private:
    void horizontalLayout();
    void verticalLayout();
    void containerResized();
    forms::PictureBox* container_ = nullptr;
    forms::Control* bar_ = nullptr;
    forms::Control* top_ = nullptr;
    forms::Control* bottom_ = nullptr;
    long barHeight_ = 0;
    long topMargin_ = 0;
    long bottomMargin_ = 0;
    bool dragging_ = false;
    bool resizing_ = false;
};

class HourGlass {
public:
    explicit HourGlass(forms::Screen& screen, int pointer = 11);
    ~HourGlass();
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;

private:
    forms::Screen& screen_;
    int pointer_;
    int before_;
};

// The arrow with the hourglass.
class HourGlassAndArrow : public HourGlass {
public:
    explicit HourGlassAndArrow(forms::Screen& screen) : HourGlass(screen, 13) {}
};

}  // namespace quella::formhelpers
