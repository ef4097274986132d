/*
 * Keeps a form, a port, the picture inside it and two scroll bars fitted to one another. A form
 * resize runs through ResizeViewPortForm, which may grow the picture, fit the form around it and
 * then arrange the port and bars; arrange ends by setting the scroll ranges. Free functions such
 * as ArrangeViewPortScrollBars do much of the arithmetic, and this class reads the controls and
 * applies the results. The flags resizing_ and scrolling_ keep events raised by its own changes
 * from starting the work again.
 */
#include "formhelpers/viewport_form.h"

#include <QApplication>
#include <QMdiArea>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "project/scoped_flag.h"

namespace quella::formhelpers {

using namespace quella::forms;

namespace {
ViewWindowState stateOf(const Form& f)
{
    switch (f.windowState()) {
    case WindowState::Minimized: return ViewWindowState::Minimized;
    case WindowState::Maximized: return ViewWindowState::Maximized;
    default: return ViewWindowState::Normal;
    }
}
}  // namespace

ViewPortForm::ViewPortForm(Form& form, PictureBox& port, PictureBox& view, ScrollBar& hBar, ScrollBar& vBar,
                           PictureBox& corner)
    : form_(form), port_(port), view_(view), h_(hBar), v_(vBar), corner_(corner)
{
    const int px = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // 17 pixels stand in when the style reports no extent; at 15 twips a pixel that makes 255.
    bar_ = static_cast<int>(std::lround(twipsFromPixelsX(px > 0 ? px : 17)));
    form_.Resize += [this] {
        if (!resizing_) ResizeViewPortForm();
    };
    port_.Resize += [this] { UpdateViewPortScrollBars(); };
    auto scrollH = [this] {
        // A bar's value is the distance scrolled, so 300 puts the picture's left at -300.
        if (!scrolling_) view_.setLeft(-h_.Value());
    };
    auto scrollV = [this] {
        if (!scrolling_) view_.setTop(-v_.Value());
    };
    h_.Change += scrollH;
    h_.Scroll += scrollH;
    v_.Change += scrollV;
    v_.Scroll += scrollV;
}

int ViewPortForm::tw(double v) const { return static_cast<int>(std::lround(v)); }

void ViewPortForm::setGrowing(std::function<void()> layout)
{
    layout_ = std::move(layout);
    // The picture's present size becomes its minimum, so this must be called while the picture is
    // at its smallest.
    minWidth_ = tw(view_.Width());
    minHeight_ = tw(view_.Height());
}

void ViewPortForm::growView()
{
    if (!layout_) return;
    // The free client area, less a bar where the picture at its smallest still needs one.
    const int S = tw(form_.ScaleWidth()), T = tw(form_.ScaleHeight());
    bool hBar = S < minWidth_, vBar = T < minHeight_;
    // One bar takes room from the other direction and can force the second. With bar_ = 255, a
    // client area of 5100 x 3000 and a minimum of 5000 x 4000, the vertical bar leaves 4845 of
    // width, so a horizontal bar is needed too.
    if (hBar && !vBar) vBar = T - bar_ < minHeight_;
    if (vBar && !hBar) hBar = S - bar_ < minWidth_;
    const int w = std::max(minWidth_, S - (vBar ? bar_ : 0));
    const int h = std::max(minHeight_, T - (hBar ? bar_ : 0));
    if (w == tw(view_.Width()) && h == tw(view_.Height())) return;
    view_.Move(view_.Left(), view_.Top(), w, h);
    layout_();
}

double ViewPortForm::OwnWidth() const { return layout_ ? minWidth_ : view_.Width(); }
double ViewPortForm::OwnHeight() const { return layout_ ? minHeight_ : view_.Height(); }

void ViewPortForm::SetUpViewPort()
{
    if (layout_) {
        // Back to the smallest size, so that the form's normal size is worked out from that and
        // not from an earlier growth.
        view_.Move(0, 0, minWidth_, minHeight_);
        layout_();
    }
    h_.setVisible(false);
    v_.setVisible(false);
    corner_.setVisible(false);
    view_.Move(0, 0);
    view_.setBorderStyle(0);
    port_.setBorderStyle(0);
    h_.setHeight(bar_);
    v_.setWidth(bar_);
    corner_.Move(corner_.Left(), corner_.Top(), bar_, bar_);
    h_.setSmallChange(100);
    v_.setSmallChange(100);
    if (form_.windowState() != WindowState::Normal) {
        // A growing picture set up in a maximised window takes the room it has.
        if (layout_ && form_.windowState() == WindowState::Maximized) {
            growView();
            arrange();
        }
        // Its normal size is set up once it is restored: until then it has none of its own.
        setUpOnRestore_ = true;
        return;
    }
    setUpOnRestore_ = false;
    // top_ is taken off the client height here and added to the tops again in arrange.
    const ViewWindow w{tw(form_.Width()), tw(form_.Height()), tw(form_.ScaleWidth()), tw(form_.ScaleHeight()) - top_,
                       ViewWindowState::Normal};
    ViewSize s;
    if (!SetUpViewPortSize(w, tw(view_.Width()), tw(view_.Height()), s)) return;
    // Held to the end of the function, so a Resize raised by Move doesn't enter
    // ResizeViewPortForm.
    ScopedFlag guard(resizing_);
    form_.Move(form_.Left(), form_.Top(), s.width, s.height);
    arrange();
}

void ViewPortForm::ResizeViewPortForm()
{
    // Restored after it opened maximised (a start that left it so): its own size.
    if (setUpOnRestore_ && form_.windowState() == WindowState::Normal) {
        // In the normal state SetUpViewPort clears setUpOnRestore_, so later resizes take the path
        // below.
        SetUpViewPort();
        return;
    }
    // The picture grows first because the fit below measures it, and arrange comes last because it
    // needs the form's final size.
    if (stateOf(form_) != ViewWindowState::Minimized) growView();
    if (form_.windowState() == WindowState::Normal) {
        ScopedFlag guard(resizing_);
        const ViewWindow w{tw(form_.Width()), tw(form_.Height()), tw(form_.ScaleWidth()),
                           tw(form_.ScaleHeight()) - top_, ViewWindowState::Normal};
        ViewSize s;
        if (FitFormToViewPort(w, tw(view_.Width()), tw(view_.Height()), s, bar_))
            form_.Move(form_.Left(), form_.Top(), s.width, s.height);
    }
    if (stateOf(form_) != ViewWindowState::Minimized) arrange();
}

void ViewPortForm::FitWithin(double roomLeft, double roomTop, double roomWidth, double roomHeight)
{
    if (!form_.isLoaded() || form_.windowState() != WindowState::Normal || roomWidth <= 0 || roomHeight <= 0) return;
    double w = form_.Width(), h = form_.Height();
    const bool narrower = w > roomWidth, shorter = h > roomHeight;
    // A window of a size that fits may still stand partly outside the room.
    const bool outside = form_.Left() < roomLeft || form_.Top() < roomTop || form_.Left() + w > roomLeft + roomWidth ||
                         form_.Top() + h > roomTop + roomHeight;
    if (!narrower && !shorter && !outside) return;
    // A bar that comes takes room from the picture: the window may grow by it the other way.
    if (shorter && !narrower) w += bar_;
    // A window of 9000 x 4000 in a room of 8000 x 6000 with bar_ = 255 becomes 8000 x 4255; the
    // limits below keep the added height inside the room.
    if (narrower && !shorter) h += bar_;
    w = std::min(w, roomWidth);
    h = std::min(h, roomHeight);
    // std::clamp needs an upper bound no less than the lower one, which std::max ensures. A window
    // 5000 wide at 4000 in a room from 0 to 8000 moves to 3000.
    const double left = std::clamp(form_.Left(), roomLeft, std::max(roomLeft, roomLeft + roomWidth - w));
    const double top = std::clamp(form_.Top(), roomTop, std::max(roomTop, roomTop + roomHeight - h));
    form_.Move(left, top, w, h);
    ResizeViewPortForm();
}

void ViewPortForm::FitWithinArea(const forms::MdiForm& host)
{
    // An area not shown yet (the main window still hidden at start) has no
    // size of its own: fitted into it, a window would come out a bare strip.
    const QWidget* area = host.mdiArea() ? host.mdiArea()->viewport() : nullptr;
    if (area && area->isVisible())
        FitWithin(0, 0, forms::twipsFromPixelsX(area->width()), forms::twipsFromPixelsY(area->height()));
}

void ViewPortForm::arrange()
{
    const ViewPortLayout l =
        ArrangeViewPortScrollBars(tw(form_.ScaleWidth()), std::max(0, tw(form_.ScaleHeight()) - top_),
                                  tw(view_.Width()), tw(view_.Height()), bar_);
    auto place = [this](Control& c, const ViewRect& r) {
        if (r.visible) c.Move(r.left, r.top + top_, r.width, r.height);
        c.setVisible(r.visible);
    };
    place(h_, l.hBar);
    place(v_, l.vBar);
    place(corner_, l.corner);
    port_.setBorderStyle(l.portBorder ? 1 : 0);
    port_.Move(l.port.left, l.port.top + top_, l.port.width, l.port.height);
    // Called directly as well as from the port's Resize, because the picture can change size while
    // the port keeps its own.
    UpdateViewPortScrollBars();
}

void ViewPortForm::UpdateViewPortScrollBars()
{
    // The quella:: is needed: this member hides the free function of the same name.
    const ScrollRanges r = quella::UpdateViewPortScrollBars(tw(port_.Width()), tw(port_.Height()), tw(view_.Width()),
                                                            tw(view_.Height()), tw(-view_.Left()), tw(-view_.Top()));
    {
        // Setting a range or value can raise Change, whose handler would move the picture from
        // half-updated bars; the picture is moved once, after the guard ends.
        ScopedFlag guard(scrolling_);
        h_.setMax(r.hMax);
        h_.setLargeChange(r.hLarge);
        if (r.hValueSet) h_.setValue(r.hMax);
        v_.setMax(r.vMax);
        v_.setLargeChange(r.vLarge);
        if (r.vValueSet) v_.setValue(r.vMax);
    }
    view_.Move(-r.offsetX, -r.offsetY);
}

}  // namespace quella::formhelpers
