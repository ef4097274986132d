/*
 * Lays out two controls above and below a draggable bar, and sets a busy pointer for the life of
 * an object. Init hooks the bar's mouse and the container's resize; those handlers capture the
 * splitter, so it must outlive their events. The bar's Top is the state the vertical layout works
 * from: a drag moves the bar, then verticalLayout sizes the children around it.
 */
#include "formhelpers/splitter.h"

#include <cmath>

#include "platform/forms/screen.h"
#include "platform/forms/twips.h"

namespace quella::formhelpers {

using namespace quella::forms;

namespace {
long r(double v) { return std::lround(v); }
}  // namespace

void HorizontalSplitter::Init(PictureBox& container, Control& bar, Control* topChild, Control* bottomChild)
{
    container_ = &container;
    bar_ = &bar;
    top_ = topChild;
    bottom_ = bottomChild;
    bar.setHeight(120);
    barHeight_ = r(bar.Height());
    bar.ZOrder(0);
    bar.setBackColor(SysColor::light3D());
    bar.setMousePointer(Pointer::SizeNS);
    bar.MouseDown += [this](int, int, double, double) { barMouseDown(); };
    bar.MouseMove += [this](int, int, double, double y) { barMouseMove(y); };
    bar.MouseUp += [this](int, int, double, double) { barMouseUp(); };
    container.Resize += [this] { containerResized(); };
    Refresh();
}

void HorizontalSplitter::Refresh()
{
    horizontalLayout();
    verticalLayout();
}

long HorizontalSplitter::BarHeight() const { return bar_ ? r(bar_->Height()) : 0; }

void HorizontalSplitter::setBarHeight(long h)
{
    if (h <= 0 || !bar_) return;
    bar_->setHeight(static_cast<double>(h));
    barHeight_ = h;
    verticalLayout();
}

void HorizontalSplitter::horizontalLayout()
{
    if (!container_) return;
    const double w = container_->ScaleWidth();
    bar_->Move(0, bar_->Top(), w, bar_->Height());
    for (Control* c : {top_, bottom_})
        if (c) c->Move(0, c->Top(), w, c->Height());
}

void HorizontalSplitter::verticalLayout()
{
    if (!container_) return;
    const double barTop = bar_->Top();
    if (top_) {
        top_->Move(0, 0);
        // A bar at the very top leaves no height for the upper child, so it is hidden and its
        // height left alone.
        if (barTop > 0) {
            top_->setHeight(barTop);
            top_->setVisible(true);
        } else {
            top_->setVisible(false);
        }
    }
    if (bottom_) {
        bottom_->Move(0, barTop + 2 * twipsPerPixelY(), container_->ScaleWidth(), bottom_->Height());
        // With a scale height of 3000 and a bar 120 high at 1000, 1880 is left; at 0 or less the
        // child is hidden.
        const long h = r(container_->ScaleHeight() - barTop - bar_->Height());
        if (h > 0) {
            bottom_->setHeight(static_cast<double>(h));
            bottom_->setVisible(true);
        } else {
            bottom_->setVisible(false);
        }
    }
    // The bar can lie below the end of a container that has shrunk, so the upper child is cut to
    // the container's height.
    if (top_ && top_->Height() > container_->ScaleHeight()) top_->setHeight(container_->ScaleHeight());
}

void HorizontalSplitter::barMouseDown()
{
    if (!bar_) return;
    dragging_ = true;
    bar_->setBackColor(SysColor::buttonShadow());
    bar_->setHeight(static_cast<double>(barHeight_));
    bar_->ZOrder(0);
}

void HorizontalSplitter::barMouseMove(double y)
{
    if (!dragging_ || !container_) return;
    // y counts from the bar's top, so the sum is the new top in the container. A position outside
    // the margins is dropped, not clamped, and the bar waits at its last valid place: scale height
    // 3000, bottom margin 500 and a bar of 120 allow tops up to 2380.
    const double newTop = bar_->Top() + y;
    if (newTop >= topMargin_ && newTop <= container_->ScaleHeight() - bottomMargin_ - bar_->Height()) {
        bar_->setTop(newTop);
        verticalLayout();
    }
}

void HorizontalSplitter::barMouseUp()
{
    if (!bar_ || !container_) return;
    dragging_ = false;
    bar_->setHeight(static_cast<double>(barHeight_));
    bar_->setBackColor(SysColor::light3D());
    const long limit = r(container_->ScaleHeight());
    if (bar_->Top() < 0)
        bar_->setTop(0);
    else if (bar_->Top() > limit)
        bar_->setTop(static_cast<double>(limit));
    verticalLayout();
}

void HorizontalSplitter::MoveContainer(long left, long top, long width, long height)
{
    if (!container_) return;
    // Moving the container can raise its Resize; the flag keeps containerResized from calling back
    // into this method. A negative argument keeps the container's current value.
    resizing_ = true;
    container_->Move(left >= 0 ? left : container_->Left(), top >= 0 ? top : container_->Top(),
                     width >= 0 ? width : container_->Width(), height >= 0 ? height : container_->Height());
    resizing_ = false;
    // The bar is brought back to the margins here, but the children are not laid out;
    // containerResized calls Refresh for that.
    const double limit = container_->ScaleHeight() - bottomMargin_ - bar_->Height();
    if (bar_->Top() <= limit) {
        if (bar_->Top() < topMargin_) bar_->setTop(static_cast<double>(topMargin_));
    } else {
        bar_->setTop(limit);
    }
}

void HorizontalSplitter::containerResized()
{
    if (resizing_ || !container_) return;
    MoveContainer(r(container_->Left()), r(container_->Top()), r(container_->ScaleWidth()),
                  r(container_->ScaleHeight()));
    Refresh();
}

// before_ takes the pointer in force before the body replaces it; the destructor compares the two
// to tell whether the same pointer was already set.
HourGlass::HourGlass(Screen& screen, int pointer) : screen_(screen), pointer_(pointer), before_(screen.MousePointer())
{
    screen_.setMousePointer(pointer_);
}

HourGlass::~HourGlass()
{
    // An enclosing busy period keeps its pointer.
    if (before_ != pointer_) screen_.setMousePointer(Pointer::Default);
}

}  // namespace quella::formhelpers
