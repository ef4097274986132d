/*
 * Places forms passed as window handles and looks windows up by caption, with the geometry and the
 * matching left to free functions on plain boxes and entries. The build is consulted only by the
 * two area getters and IsResizableForm, so centring and keeping inside go through those three and
 * follow the build by themselves. A lookup lists the forms, turns them into entries in the same
 * order, and uses the index it gets back to pick the form.
 */
#include "formhelpers/form_procedures.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "formhelpers/form_box.h"
#include "formhelpers/window_lookup.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"

namespace quella::formhelpers {

using forms::Form;

namespace {

// The window's rectangle on the screen, in twips; an MDI child's lies inside
// the main window.
FormBox screenBoxOf(const Form& f)
{
    // A child's widget is no window of its own, so its corner is mapped to the screen and
    // converted from pixels. A top-level form, or one without a widget, gives its own box.
    const QWidget* w = f.widget();
    if (!w || w->isWindow()) return BoxOf(f);
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return FormBox{forms::twipsFromPixelsX(at.x()), forms::twipsFromPixelsY(at.y()),
                   forms::twipsFromPixelsX(w->width()), forms::twipsFromPixelsY(w->height())};
}

// The windows the lookup visits, in order: the active one first.
std::vector<Form*> windowsUnder(Form* start)
{
    // A start form that is not an MDI main window yields an empty list, so a lookup under it finds
    // nothing.
    std::vector<Form*> out;
    if (start) {
        if (auto* mdi = dynamic_cast<forms::MdiForm*>(start)) out = mdi->children();
        return out;
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (Form* f = forms::formOfWindow(top); f && f->isLoaded()) out.push_back(f);
    // The active window's form moves to the front and the others keep their order, so a lookup
    // that takes the first match prefers it.
    const QWidget* active = QApplication::activeWindow();
    std::stable_partition(out.begin(), out.end(), [active](Form* f) { return f->widget() == active; });
    return out;
}

// Entry i describes form i; the lookups rely on that to turn an index back into a form.
std::vector<WindowEntry> entriesOf(const std::vector<Form*>& forms)
{
    std::vector<WindowEntry> out;
    for (const Form* f : forms) out.push_back({f->Caption(), WindowClassOf(*f)});
    return out;
}

}  // namespace

std::string WindowClassOf(const Form& form)
{
    return dynamic_cast<const forms::MdiForm*>(&form) ? "ThunderRT6MDIForm" : "ThunderRT6FormDC";
}

void FormHandlerProcedures::MakeWindowTopmost(Form* window)
{
    // A child lies inside the main window and is left alone. A window that already has the flag
    // returns below, which spares it being hidden and shown again.
    if (!window || window->isMdiChild()) return;
    QWidget* w = window->widget();
    if (!w || (w->windowFlags() & Qt::WindowStaysOnTopHint)) return;
    // Changing the flags hides a shown window; it is shown again where it was.
    const bool shown = w->isVisible();
    const QRect at = w->geometry();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    w->setGeometry(at);
    // A window that was hidden stays hidden and keeps the flag for its next showing.
    if (shown) w->show();
}

double FormHandlerProcedures::ScreenAreaWidth() const
{
    return build_ == PlacementBuild::UpdateManager ? screen_.Width() : screen_.WorkAreaWidth();
}

double FormHandlerProcedures::ScreenAreaHeight() const
{
    return build_ == PlacementBuild::UpdateManager ? screen_.Height() : screen_.WorkAreaHeight();
}

bool FormHandlerProcedures::IsResizableForm(const Form& form) const
{
    // The answer decides whether a form too large for the area may be shrunk or only moved.
    if (build_ == PlacementBuild::UpdateManager && dynamic_cast<const forms::MdiForm*>(&form)) return true;
    return HasSizableBorder(form);
}

void FormHandlerProcedures::CenterFormInScreenArea(Form& form)
{
    // Only the corner is taken over; the form keeps its size.
    const FormBox b = CenterInScreenArea(BoxOf(form), ScreenAreaWidth(), ScreenAreaHeight());
    form.Move(b.left, b.top);
}

void FormHandlerProcedures::KeepFormInsideScreen(Form& form)
{
    KeepInsideArea(form, ScreenAreaWidth(), ScreenAreaHeight(), IsResizableForm(form));
}

void FormHandlerProcedures::CenterFormOverWindowHandle(Form& form, Form* window, bool makeOwner)
{
    // Owning moves nothing; it comes first so that the one move below stands.
    if (makeOwner && window) form.setOwner(window);
    // A minimised or maximised form keeps its place.
    if (form.windowState() != forms::WindowState::Normal) return;
    // Without a window the empty box is never used: a null pointer is passed in its place.
    const FormBox over = window ? screenBoxOf(*window) : FormBox{};
    const FormBox b = CenterOverWindowInScreen(BoxOf(form), window ? &over : nullptr, ScreenAreaWidth(),
                                               ScreenAreaHeight(), IsResizableForm(form));
    form.Move(b.left, b.top, b.width, b.height);
}

Form* FormHandlerProcedures::FindWindowByCaptionAndClass(Form* start, const std::string& captionPattern,
                                                         const std::string& classPattern) const
{
    const std::vector<Form*> windows = windowsUnder(start);
    // The qualified name reaches the free function; unqualified, the name would find this method.
    // A negative index means no match.
    const int i = formhelpers::FindWindowByCaptionAndClass(entriesOf(windows), captionPattern, classPattern);
    return i >= 0 ? windows[static_cast<std::size_t>(i)] : nullptr;
}

Form* FormHandlerProcedures::FindProgramWindowByCaption(const std::string& caption) const
{
    const std::vector<Form*> windows = windowsUnder(nullptr);
    const int i = formhelpers::FindProgramWindowByCaption(entriesOf(windows), caption);
    return i >= 0 ? windows[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace quella::formhelpers
