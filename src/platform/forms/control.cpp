#include "platform/forms/control.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/key_offer.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"

namespace quella::forms {

namespace {
constexpr const char* kControlProperty = "quella_control";

// The control whose widget the menu bar took the keyboard from (Alt, or an
// Alt+letter menu key). To the windows it keeps the focus: it leaves only when
// the focus then goes on to another control.
Control* menuBarHeld = nullptr;

// The focus gone from the menu bar to a widget of no control (a window's own
// background): the held control has left. A control's own FocusIn, which comes
// first, has already seen to the rest.
void watchMenuBarHold()
{
    static QPointer<QCoreApplication> watched;
    if (!qApp || watched == qApp) return;
    watched = qApp;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (!menuBarHeld || !now || qobject_cast<QMenuBar*>(now)) return;
        if (controlOf(now) == menuBarHeld) {
            menuBarHeld = nullptr;
            return;
        }
        std::exchange(menuBarHeld, nullptr)->raiseLostFocus();
    });
}

Color fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

int buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return static_cast<int>(MouseButton::Left);
    case Qt::RightButton: return static_cast<int>(MouseButton::Right);
    case Qt::MiddleButton: return static_cast<int>(MouseButton::Middle);
    default: return 0;
    }
}

int buttonsOf(Qt::MouseButtons bs)
{
    int r = 0;
    if (bs & Qt::LeftButton) r |= 1;
    if (bs & Qt::RightButton) r |= 2;
    if (bs & Qt::MiddleButton) r |= 4;
    return r;
}

int shiftOf(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier) s |= ShiftState::Shift;
    if (m & Qt::ControlModifier) s |= ShiftState::Ctrl;
    if (m & Qt::AltModifier) s |= ShiftState::Alt;
    return s;
}

// Keeps a twips value while the widget still sits on the pixel it rounds to.
double keptTwips(double last, int pixels, double tpp)
{
    if (std::lround(last / tpp) == pixels) return last;
    return pixels * tpp;
}
}  // namespace

QColor toQColor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

std::optional<Qt::CursorShape> standardPointerShape(int pointer)
{
    switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 4: return Qt::ArrowCursor;  // the icon pointer has no shape of its own here
    case 5: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case 15: return Qt::SizeAllCursor;
    default: return std::nullopt;
    }
}

Qt::CursorShape cursorShapeOf(int pointer)
{
    if (pointer == Pointer::Link) return Qt::PointingHandCursor;
    return standardPointerShape(pointer).value_or(Qt::ArrowCursor);
}

namespace SysColor {
Color buttonFace() { return fromQColor(QApplication::palette().color(QPalette::Button)); }
Color buttonShadow() { return fromQColor(QApplication::palette().color(QPalette::Dark)); }
Color window() { return fromQColor(QApplication::palette().color(QPalette::Base)); }
Color windowText() { return fromQColor(QApplication::palette().color(QPalette::Text)); }
Color grayText() { return fromQColor(QApplication::palette().color(QPalette::Disabled, QPalette::Text)); }
Color light3D() { return fromQColor(QApplication::palette().color(QPalette::Midlight)); }
}  // namespace SysColor

namespace detail {
class ControlFilter : public QObject {
public:
    explicit ControlFilter(Control& c) : control_(c) {}
    bool eventFilter(QObject* watched, QEvent* e) override { return control_.filterEvent(watched, e); }

private:
    Control& control_;
};
}  // namespace detail

// ---- Container -------------------------------------------------------------

std::vector<Control*> Container::allControls() const
{
    std::vector<Control*> out;
    for (Control* c : controls_) {
        out.push_back(c);
        if (auto* inner = dynamic_cast<Container*>(c)) {
            auto more = inner->allControls();
            out.insert(out.end(), more.begin(), more.end());
        }
    }
    return out;
}

Control* Container::findControl(const std::string& name, int index) const
{
    for (Control* c : allControls())
        if (c->Name() == name && c->Index() == index) return c;
    return nullptr;
}

double Container::ScaleWidth() const
{
    QWidget* w = clientWidget();
    return w ? twipsFromPixelsX(w->width()) : 0.0;
}

double Container::ScaleHeight() const
{
    QWidget* w = clientWidget();
    return w ? twipsFromPixelsY(w->height()) : 0.0;
}

// ---- Control ---------------------------------------------------------------

Control::Control(Container& parent, std::string name, int index)
    : parent_(&parent), name_(std::move(name)), index_(index), foreColor_(rgb(0, 0, 0)), backColor_(rgb(255, 255, 255))
{
    parent_->controls_.push_back(this);
}

Control::~Control()
{
    if (Form* f = form(); f && f->lastFocus() == this) f->setLastFocus(nullptr);
    if (menuBarHeld == this) menuBarHeld = nullptr;
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (widget_) {
        widget_->removeEventFilter(filter_.get());
        delete widget_.data();
    }
}

Form* Control::form() const { return parent_->form(); }

void leaveFocusedBox(const Form* within, bool focusComesBack)
{
    Control* box = focusedControl();
    // A window that is not the active one still holds the focus in its box, as
    // it sees it: switching windows raises no LostFocus.
    if (within && (!box || box->form() != within)) box = within->ActiveControl();
    if (!box || (box->kind() != ControlKind::TextBox && box->kind() != ControlKind::ComboBox)) return;
    const Form* f = box->form();
    if (!f || !f->isLoaded() || (within && f != within)) return;
    const QPointer<QWidget> widget = box->widget();
    // Left for good: a menu opened from it has nothing to leave when it closes.
    if (!focusComesBack && menuBarHeld == box) menuBarHeld = nullptr;
    box->raiseLostFocus();
    box->editedSinceEntered_ = false;
    if (focusComesBack && widget && widget->hasFocus() && focusedControl() == box) {
        box->GotFocus();
        box->enteredAgain();
    }
}

void Control::noteUserEdit()
{
    if (editedSinceEntered_) return;
    if (const Form* f = form()) f->screen().editBegins(*this);
    editedSinceEntered_ = true;
}

bool Control::handlerFailed(const char* event, std::exception_ptr fault) const
{
    const Form* f = form();
    if (!f) return false;
    return f->screen().reportHandlerFault(name_ + "_" + event + " of " + f->Name(), fault);
}

void Control::attach(QWidget* w)
{
    widget_ = w;
    watchMenuBarHold();
    if (!filter_) filter_ = std::make_unique<detail::ControlFilter>(*this);
    w->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    w->installEventFilter(filter_.get());
    w->setObjectName(QString::fromStdString(name_));
    const QPalette& p = w->palette();
    foreColor_ = fromQColor(p.color(QPalette::WindowText));
    backColor_ = fromQColor(
        p.color(kind() == ControlKind::TextBox || kind() == ControlKind::ComboBox || kind() == ControlKind::ListBox
                    ? QPalette::Base
                    : QPalette::Window));
    if (kind() == ControlKind::TextBox) foreColor_ = fromQColor(p.color(QPalette::Text));
    w->show();
}

void Control::attachPart(QWidget* w)
{
    if (!filter_) filter_ = std::make_unique<detail::ControlFilter>(*this);
    w->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    w->installEventFilter(filter_.get());
}

Control* controlOf(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QVariant v = p->property(kControlProperty);
        if (v.isValid()) return reinterpret_cast<Control*>(v.value<quintptr>());
        if (p->isWindow()) break;
    }
    return nullptr;
}

Control* focusedControl()
{
    QWidget* w = QApplication::focusWidget();
    if (Control* c = w ? controlOf(w) : nullptr) return c;
    return menuBarHeld;
}

double Control::Left() const { return keptTwips(lastLeft_, widget_ ? widget_->x() : 0, twipsPerPixelX()); }
double Control::Top() const { return keptTwips(lastTop_, widget_ ? widget_->y() : 0, twipsPerPixelY()); }
double Control::Width() const { return keptTwips(lastWidth_, widget_ ? widget_->width() : 0, twipsPerPixelX()); }
double Control::Height() const { return keptTwips(lastHeight_, widget_ ? widget_->height() : 0, twipsPerPixelY()); }
void Control::setLeft(double v) { Move(v, Top()); }
void Control::setTop(double v) { Move(Left(), v); }
void Control::setWidth(double v) { Move(Left(), Top(), v, Height()); }
void Control::setHeight(double v) { Move(Left(), Top(), Width(), v); }

void Control::Move(double left, double top, double width, double height)
{
    if (!widget_) return;
    if (width < 0) width = Width();
    if (height < 0) height = Height();
    lastLeft_ = left;
    lastTop_ = top;
    lastWidth_ = width;
    lastHeight_ = height;
    widget_->setGeometry(pixelsFromTwipsX(left), pixelsFromTwipsY(top), std::max(0, pixelsFromTwipsX(width)),
                         std::max(0, pixelsFromTwipsY(height)));
}

bool Control::Visible() const { return widget_ && !widget_->isHidden(); }
void Control::setVisible(bool v)
{
    if (widget_) widget_->setVisible(v);
}
bool Control::Enabled() const { return widget_ && widget_->isEnabledTo(widget_->parentWidget()); }
void Control::setEnabled(bool v)
{
    if (widget_) widget_->setEnabled(v);
}

void Control::setForeColor(Color c)
{
    foreColor_ = c;
    applyColors();
}

void Control::setBackColor(Color c)
{
    backColor_ = c;
    applyColors();
}

void Control::applyColors()
{
    if (!widget_) return;
    QPalette p = widget_->palette();
    const QColor fg = toQColor(foreColor_), bg = toQColor(backColor_);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, fg);
        p.setColor(group, QPalette::Text, fg);
        p.setColor(group, QPalette::ButtonText, fg);
        p.setColor(group, QPalette::Base, bg);
        p.setColor(group, QPalette::Window, bg);
        if (kind() != ControlKind::TextBox) p.setColor(group, QPalette::Button, bg);
    }
    widget_->setPalette(p);
    if (kind() != ControlKind::TextBox && kind() != ControlKind::ComboBox && kind() != ControlKind::ListBox)
        widget_->setAutoFillBackground(true);
}

void Control::setToolTipText(const std::string& t)
{
    toolTip_ = t;
    if (widget_) widget_->setToolTip(QString::fromStdString(t));
}

void Control::setTabStop(bool v)
{
    if (!widget_) return;
    widget_->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
}

void Control::setMousePointer(int pointer)
{
    mousePointer_ = pointer;
    if (!widget_) return;
    if (pointer == 0)
        widget_->unsetCursor();
    else
        widget_->setCursor(QCursor(cursorShapeOf(pointer)));
}

void Control::setFontBold(bool b)
{
    if (!widget_) return;
    QFont f = widget_->font();
    f.setBold(b);
    widget_->setFont(f);
}

void Control::setFontSize(double points)
{
    if (!widget_ || points <= 0) return;
    QFont f = widget_->font();
    f.setPointSizeF(points);
    widget_->setFont(f);
}

void Control::setFontName(const std::string& name)
{
    if (!widget_) return;
    QFont f = widget_->font();
    f.setFamily(QString::fromStdString(name));
    widget_->setFont(f);
}

void Control::ZOrder(int position)
{
    if (!widget_) return;
    if (position == 0)
        widget_->raise();
    else
        widget_->lower();
}

void Control::SetFocus()
{
    if (!widget_) return;
    const bool held = focusedControl() == this;
    if (QWidget* win = widget_->window()) {
        if (!win->isActiveWindow()) win->activateWindow();
    }
    // A child window that takes the focus comes to the front with it.
    if (Form* f = form(); f && f->isMdiChild() && widget_->isVisible()) f->BringToFront();
    widget_->setFocus(Qt::OtherFocusReason);
    // The focus given back to the box that held it (after a message), or
    // brought by its window's activation, raises no GotFocus: the box is
    // entered all the same.
    if (held || !widget_->hasFocus()) focusGivenBack();
}

bool Control::hasFocus() const
{
    if (!widget_) return false;
    return focusedControl() == this;
}

void Control::copyFrom(const Control& other)
{
    Move(other.Left(), other.Top(), other.Width(), other.Height());
    setEnabled(other.Enabled());
    foreColor_ = other.foreColor_;
    backColor_ = other.backColor_;
    if (other.widget_ && widget_) {
        widget_->setFont(other.widget_->font());
        widget_->setPalette(other.widget_->palette());
        widget_->setAutoFillBackground(other.widget_->autoFillBackground());
        widget_->setFocusPolicy(other.widget_->focusPolicy());
    }
    setToolTipText(other.toolTip_);
    tag_ = other.tag_;
    setMousePointer(other.mousePointer_);
    setVisible(false);
}

int Control::raiseKeyPress(int charCode)
{
    Form* f = form();
    if (f && f->KeyPreview()) f->KeyPress(charCode);
    if (charCode) KeyPress(charCode);
    return charCode;
}

void Control::sendRawKey(QKeyEvent& e)
{
    if (!widget_) return;
    rawKey_ = true;
    QApplication::sendEvent(widget_, &e);
    rawKey_ = false;
}

bool Control::applyChar(int charCode, QKeyEvent& original)
{
    if (charCode == charCodeOf(original)) return false;
    const char32_t c = static_cast<char32_t>(charCode);
    QKeyEvent replaced(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
    sendRawKey(replaced);
    return true;
}

bool Control::applyNonCharKey(int, int, QKeyEvent&) { return false; }

bool Control::processKey(QKeyEvent& e)
{
    int code = keyCodeOf(e);
    const int shift = shiftStateOf(e);
    if (code == Key::Tab) return false;
    Form* f = form();
    if (f) {
        if (offerKey(*f, code, shift)) return true;
        if (code == Key::Return && shift == 0 && enterGoesToDefault()) {
            CommandButton* b = f->defaultButton();
            if (b && b != this && b->Visible() && b->Enabled()) {
                b->doClick();
                return true;
            }
        }
        if (code == Key::Escape && shift == 0) {
            CommandButton* b = f->cancelButton();
            if (b && b->Visible() && b->Enabled()) {
                b->doClick();
                return true;
            }
        }
    }
    const int original = code;
    if (f) f->setKeyAutoRepeat(e.isAutoRepeat());
    bool faulted = code && f && f->KeyPreview() && f->KeyDown(code, shift);
    if (code) faulted = KeyDown(code, shift) || faulted;
    // A key whose KeyDown failed is swallowed whole: no KeyPress, nothing typed.
    if (faulted) return true;
    const bool swallowed = original != 0 && code == 0;
    if (!swallowed && code && applyEditKey(code, shift)) return true;
    int ch = charCodeOf(e);
    // The keypad's decimal key types the program's decimal character, on any layout.
    const bool keypadDecimal =
        (e.modifiers() & Qt::KeypadModifier) && (e.key() == Qt::Key_Period || e.key() == Qt::Key_Comma) && ch != 0;
    if (keypadDecimal && f && f->screen().keypadDecimal() != 0) ch = static_cast<int>(f->screen().keypadDecimal());
    // Ctrl with a letter is a shortcut for a box, never an edit (Ctrl+H would
    // reach the filters as a Backspace): only the clipboard's keys go on.
    if ((kind() == ControlKind::TextBox || kind() == ControlKind::ComboBox) && ctrlLetterEditsNothing(ch, e))
        return true;
    if (ch) {
        const int result = raiseKeyPress(ch);
        // A key a KeyDown handler used (an accelerator, a focus move) is done
        // with: it must not travel on to the containers, each of which would
        // offer it again.
        if (result == 0 || swallowed) return true;
        return applyChar(result, e);
    }
    if (swallowed) return true;
    // Alt with a key that no menu took is a menu key that found no menu: it
    // types nothing, and no widget may take it for a character either.
    if (altKeyTypesNothing(e)) return true;
    return applyNonCharKey(original, shift, e);
}

void Control::processInputMethod(const QInputMethodEvent& e)
{
    QString committed;
    for (const char32_t c : e.commitString().toUcs4())
        if (c >= 32 && c != 127) committed += QString::fromUcs4(&c, 1);
    if (!committed.isEmpty()) applyCommit(committed);
}

void Control::applyCommit(const QString& committed)
{
    for (const char32_t c : committed.toUcs4()) {
        const int code = raiseKeyPress(static_cast<int>(c));
        if (code == 0) continue;
        // The character as a key that types it, so that each kind puts it in
        // as it puts in a typed one.
        const char32_t typed = static_cast<char32_t>(code);
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&typed, 1));
        applyChar(code, key);
    }
}

bool Control::filterEvent(QObject* watched, QEvent* e)
{
    auto* w = qobject_cast<QWidget*>(watched);
    switch (e->type()) {
    case QEvent::KeyPress:
        if (rawKey_) return false;
        return processKey(*static_cast<QKeyEvent*>(e));
    case QEvent::InputMethod:
        // The widget never sees it: neither the composing text nor a commit
        // may enter past KeyPress.
        processInputMethod(*static_cast<QInputMethodEvent*>(e));
        e->accept();
        return true;
    case QEvent::KeyRelease: {
        if (rawKey_) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        int code = keyCodeOf(*ke);
        if (code == Key::Tab) return false;
        const int shift = shiftStateOf(*ke);
        const int original = code;
        Form* f = form();
        if (code && f && f->KeyPreview()) f->KeyUp(code, shift);
        if (code) KeyUp(code, shift);
        return original != 0 && code == 0;
    }
    case QEvent::FocusIn: {
        // Coming back to a window gives the focus back to the same control: no event then.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason == Qt::PopupFocusReason) return false;
        if (menuBarHeld == this) {
            // Back from the menu bar: the focus never left, as the windows see it.
            menuBarHeld = nullptr;
            return false;
        }
        if (Control* left = std::exchange(menuBarHeld, nullptr)) left->raiseLostFocus();
        Form* f = form();
        if (reason == Qt::ActiveWindowFocusReason && f && f->lastFocus() == this) return false;
        if (f) f->setLastFocus(this);
        if (f) f->screen().controlEntered(widget_);
        editedSinceEntered_ = false;
        GotFocus();
        focusArrived();
        return false;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // A menu opened by the keyboard is no leaving of the box: its LostFocus
        // waits until the focus goes on to another control.
        if (reason == Qt::MenuBarFocusReason) {
            menuBarHeld = this;
            return false;
        }
        // A window that is going runs none of its boxes' leaving rules.
        const Form* f = form();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && (!f || f->isLoaded()))
            raiseLostFocus();
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A press a child control did not take travels on to its container;
        // the click belongs to the child alone (a label on a frame).
        if (w) {
            QWidget* under = w->childAt(me->position().toPoint());
            Control* owner = under ? controlOf(under) : nullptr;
            if (owner && owner != this) return false;
        }
        QPointF pos = me->position();
        if (w && widget_ && w != widget_) pos = w->mapTo(widget_, pos.toPoint());
        const double x = pos.x() * twipsPerPixelX(), y = pos.y() * twipsPerPixelY();
        const int shift = shiftOf(me->modifiers());
        if (e->type() == QEvent::MouseButtonPress) {
            pressed_ = true;
            MouseDown(buttonOf(me->button()), shift, x, y);
        } else if (e->type() == QEvent::MouseButtonRelease) {
            MouseUp(buttonOf(me->button()), shift, x, y);
            const bool inside = widget_ && widget_->rect().contains(pos.toPoint());
            if (clickFromMouse() && pressed_ && inside && me->button() == Qt::LeftButton) Click();
            pressed_ = false;
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            DblClick();
        } else {
            MouseMove(buttonsOf(me->buttons()), shift, x, y);
        }
        return holdsMouseEvent(*me);
    }
    default: return false;
    }
}

}  // namespace quella::forms
