/*
 * Saves and restores form placements through the settings and centres forms, all in twips.
 * SavePosition stores the corner relative to a reference form, and RestorePosition hands the same
 * kind of offset to RestoredBox, so both need the same reference and section name to agree. The
 * restoring, owning and centre-over-window methods finish with KeepFormOnScreen. The free
 * functions at the end measure MDI children against the view port of the main window's area, and
 * PlaceAgainWhenAreaShows puts a placement off until that view port is visible.
 */
#include "formhelpers/formplacement.h"
#include "formhelpers/form_box.h"

#include <QEvent>
#include <QMdiArea>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"
#include "project/numbers.h"

namespace quella::formhelpers {

using forms::Form;
using forms::WindowState;

namespace {
void apply(Form& f, const FormBox& b) { f.Move(b.left, b.top, b.width, b.height); }
// A reference window's top-left corner on the screen, in twips.
void offsetOf(Form* ref, double& x, double& y)
{
    // Without a reference form the offsets are 0 and positions count from the screen's corner.
    x = y = 0;
    if (!ref) return;
    x = ref->Left();
    y = ref->Top();
}
}  // namespace

double FormPlacement::ScreenWorkAreaWidth() const { return screen_.WorkAreaWidth(); }
double FormPlacement::ScreenWorkAreaHeight() const { return screen_.WorkAreaHeight(); }

std::optional<double> FormPlacement::readNumber(const std::string& file, const std::string& section,
                                                const std::string& key)
{
    // A missing key gives nothing, which leaves the caller's has flag false. The number is parsed
    // with the same decimal character that SavePosition writes.
    auto v = settings_.read(file, section, key);
    if (!v) return std::nullopt;
    return ParseLocaleNumber(*v, dec_);
}

void FormPlacement::SavePosition(Form& form, const std::string& iniPath, Form* reference,
                                 const std::string& referenceName)
{
    double offX, offY;
    offsetOf(reference, offX, offY);
    const std::string section = referenceName.empty() ? form.Name() : referenceName;
    const WindowState state = form.windowState();
    // In another state the four numbers are not written, so those of the last save in normal state
    // stay in the section.
    if (state == WindowState::Normal) {
        // A form at 1500 with its reference at 1000 is saved as 500.
        settings_.write(iniPath, section, "Left", DoubleToText(form.Left() - offX, dec_));
        settings_.write(iniPath, section, "Top", DoubleToText(form.Top() - offY, dec_));
        settings_.write(iniPath, section, "Width", SingleToText(static_cast<float>(form.Width()), dec_));
        settings_.write(iniPath, section, "Height", SingleToText(static_cast<float>(form.Height()), dec_));
    }
    settings_.write(iniPath, section, "WindowState", std::to_string(static_cast<int>(state)));
}

void FormPlacement::RestorePosition(Form& form, const std::string& iniPath, Form* reference,
                                    const std::string& referenceName, Form* owner)
{
    // Read before anything moves the form; RestoredBox gets it together with the saved numbers.
    const FormBox entry = BoxOf(form);
    double offX, offY;
    offsetOf(reference, offX, offY);
    if (owner) form.setOwner(owner);
    const std::string section = referenceName.empty() ? form.Name() : referenceName;
    SavedPlacement s;
    // The comma joins both assignments under the one if. The flag keeps a saved 0 apart from a key
    // that is missing.
    if (auto v = readNumber(iniPath, section, "Left")) s.hasLeft = true, s.left = *v;
    if (auto v = readNumber(iniPath, section, "Top")) s.hasTop = true, s.top = *v;
    if (auto v = readNumber(iniPath, section, "Width")) s.hasWidth = true, s.width = *v;
    if (auto v = readNumber(iniPath, section, "Height")) s.hasHeight = true, s.height = *v;
    apply(form,
          RestoredBox(entry, s, offX, offY, HasSizableBorder(form), ScreenWorkAreaWidth(), ScreenWorkAreaHeight()));
    // A missing entry leaves 0, which reopens the form normal.
    int state = 0;
    if (auto v = settings_.read(iniPath, section, "WindowState")) state = static_cast<int>(Val(*v));
    if (state != 2) state = 0;  // minimised and unknown states reopen normal
    // A child opened into the main window's maximised area keeps to it: it takes the room.
    const bool intoMaximisedArea = form.isMdiChild() && form.windowState() == WindowState::Maximized;
    if (state == 2 || !intoMaximisedArea)
        form.setWindowState(state == 2 ? WindowState::Maximized : WindowState::Normal);
    // Comes after the state is set, because it acts only on a normal form and leaves a maximised
    // one as it is.
    KeepFormOnScreen(form);
}

void FormPlacement::KeepFormOnScreen(Form& form)
{
    KeepInsideArea(form, ScreenWorkAreaWidth(), ScreenWorkAreaHeight(), true);
}

void FormPlacement::CenterFormOverWindow(Form& form, Form* window, bool makeOwner)
{
    double x = 0, y = 0, w = 0, h = 0;
    if (window) {
        x = window->Left();
        y = window->Top();
        w = window->Width();
        h = window->Height();
    }
    const FormBox b = CenterOverWindow(BoxOf(form), x, y, w, h, ScreenWorkAreaWidth(), ScreenWorkAreaHeight());
    // Sets the corner only; the last call may still move or shrink the form.
    form.Move(b.left, b.top);
    if (makeOwner && window) form.setOwner(window);
    KeepFormOnScreen(form);
}

void FormPlacement::ShowFormOwned(Form& form, Form* owner, Form*& ownerOut, bool& positionRestored,
                                  const std::string& iniPath)
{
    // Later showings skip the restore, so the form stays where it was last put. The owner serves
    // as the reference, so the saved corner is relative to it, and the empty name selects the
    // section of the form's own name. Owning is left to the lines below, which run at each
    // showing.
    if (!positionRestored) {
        positionRestored = true;
        RestorePosition(form, iniPath, owner, {}, nullptr);
    }
    ownerOut = owner;
    if (owner) form.setOwner(owner);
    KeepFormOnScreen(form);
    form.Show();
}

void FormPlacement::CenterFormOnScreen(Form& form)
{
    // With a work area 20000 wide and a form 8000 wide, the left edge comes to 6000.
    form.Move((ScreenWorkAreaWidth() - form.Width()) / 2, (ScreenWorkAreaHeight() - form.Height()) / 2);
}

void CenterForm(Form& form, forms::Screen& screen)
{
    // Top-level forms are centred in the whole screen here, not in the work area the class uses.
    double W = screen.Width(), H = screen.Height();
    if (form.isMdiChild() && form.mdiHost()) {
        QWidget* area = form.mdiHost()->mdiArea()->viewport();
        W = forms::twipsFromPixelsX(area->width());
        H = forms::twipsFromPixelsY(area->height());
    }
    const FormBox b = CenterInArea(BoxOf(form), W, H);
    form.Move(b.left, b.top);
}

void CenterFormOverOwner(Form& form, Form* other, forms::Screen& screen)
{
    if (!other || form.isMdiChild()) {
        CenterForm(form, screen);
        return;
    }
    // A child's corner counts within the main window's area, not on the screen, so the main
    // window's box stands in for it.
    Form* over = other->isMdiChild() && other->mdiHost() ? other->mdiHost() : other;
    const FormBox b = CenterOverOwner(BoxOf(form), BoxOf(*over), screen.Width(), screen.Height());
    form.Move(b.left, b.top);
}

namespace {
// Watches an area's view port until it shows, then runs the placement once the
// layout of the window that shows it has settled.
class AreaShownWatch final : public QObject {
public:
    // The view port is the parent, so the watch goes with it if the area never shows.
    AreaShownWatch(QWidget* port, std::function<void()> place) : QObject(port), place_(std::move(place))
    {
        port->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* port = static_cast<QWidget*>(watched);
        if ((e->type() == QEvent::Show || e->type() == QEvent::Resize) && port->isVisible()) {
            // Removing the filter first keeps a second event from using the callback again after
            // it is moved away. The zero timer runs it once control is back in the event loop, and
            // not at all if the view port is gone by then. The watch is still inside its own
            // handler, hence deleteLater.
            port->removeEventFilter(this);
            QTimer::singleShot(0, port, std::move(place_));
            deleteLater();
        }
        // The event still goes on to the view port.
        return false;
    }

private:
    std::function<void()> place_;
};
}  // namespace

// Whatever `place` captures has to live until the area shows.
void PlaceAgainWhenAreaShows(Form& form, std::function<void()> place)
{
    if (!form.isMdiChild() || !form.mdiHost() || !form.mdiHost()->mdiArea()) return;
    QWidget* port = form.mdiHost()->mdiArea()->viewport();
    if (!port || port->isVisible()) return;
    new AreaShownWatch(port, std::move(place));
}

void SizeMdiChildInside(Form& form, double width, double height)
{
    // A width or height of 0 or less leaves the form's size alone; the fitting below still runs.
    if (width > 0 && height > 0) form.Move(form.Left(), form.Top(), width, height);
    if (!form.isMdiChild() || !form.mdiHost()) return;
    const QWidget* area = form.mdiHost()->mdiArea()->viewport();
    // An area not shown yet has no size of its own to narrow the window to.
    if (!area || !area->isVisible() || area->width() <= 0 || area->height() <= 0) return;
    const double W = forms::twipsFromPixelsX(area->width()), H = forms::twipsFromPixelsY(area->height());
    // Wider than the area: narrowed to it, so its close box stays in sight; a
    // taller one keeps its height (its top, and so its title bar, at the area's top).
    const double w = std::min(form.Width(), W), h = form.Height();
    // The outer max makes 0 win over the far edge. In an area 10000 wide, a form 4000 wide at 7000
    // moves to 6000; in one 6000 high, a form 8000 high gets top 0 rather than -2000.
    const double left = std::max(0.0, std::min(form.Left(), W - w));
    const double top = std::max(0.0, std::min(form.Top(), H - h));
    if (left != form.Left() || top != form.Top() || w != form.Width() || h != form.Height()) form.Move(left, top, w, h);
}

}  // namespace quella::formhelpers
