#include "platform/forms/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/forms/key_offer.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"

namespace quella::forms {

namespace {

// The property of the main window's area that counts the calls of BringToFront.
constexpr const char* kFrontCalls = "quellaFrontCalls";

// Brings a window to the front; the offscreen platform has no stacking to change.
void bringToFront(QWidget* w)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    w->activateWindow();
}
}  // namespace

namespace detail {

// The window of a form: hands close, resize, activation and keys to the form.
template <class Base>
class FormWidgetT : public Base {
public:
    explicit FormWidgetT(Form& f) : Base(nullptr), form_(f) {}

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (form_.closingByLayer_) {
            e->accept();
            return;
        }
        if (!form_.isLoaded()) {
            e->accept();
            return;
        }
        bool ok;
        if (auto* mdi = dynamic_cast<MdiForm*>(&form_))
            ok = mdi->closeAll(UnloadMode::FormControlMenu);
        else
            ok = form_.handleClose(UnloadMode::FormControlMenu);
        if (ok)
            e->accept();
        else
            e->ignore();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        Base::resizeEvent(e);
        if (form_.isLoaded()) form_.Resize();
    }
    void hideEvent(QHideEvent* e) override
    {
        Base::hideEvent(e);
        if (form_.modalLoop_ && !form_.widget()->isVisible()) form_.modalLoop_->quit();
    }
    void changeEvent(QEvent* e) override
    {
        Base::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange && form_.isLoaded() && (this->windowState() & Qt::WindowMinimized))
            form_.Resize();
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate && !form_.isMdiChild()) form_.raiseActivated();
        const bool handled = Base::event(e);
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange: form_.settleOuterSize(); break;
        default: break;
        }
        return handled;
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        // Tab passes over the window itself to the next of its controls: the
        // window is no stop of its own between its last control and its first.
        const Qt::FocusReason r = e->reason();
        if ((r == Qt::TabFocusReason || r == Qt::BacktabFocusReason) && hasTabStop())
            this->focusNextPrevChild(r == Qt::TabFocusReason);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        int code = keyCodeOf(*e);
        const int shift = shiftStateOf(*e);
        if (offerKey(form_, code, shift)) return;
        form_.setKeyAutoRepeat(e->isAutoRepeat());
        // A key whose KeyDown failed types nothing.
        if (code && form_.KeyDown(code, shift)) return;
        int ch = charCodeOf(*e);
        if (ch) form_.KeyPress(ch);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        int code = keyCodeOf(*e);
        if (code) form_.KeyUp(code, shiftStateOf(*e));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        form_.MouseDown(e->button() == Qt::RightButton ? 2 : 1, 0, e->position().x() * twipsPerPixelX(),
                        e->position().y() * twipsPerPixelY());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        form_.MouseUp(e->button() == Qt::RightButton ? 2 : 1, 0, e->position().x() * twipsPerPixelX(),
                      e->position().y() * twipsPerPixelY());
        if (e->button() == Qt::LeftButton) form_.Click();
    }
    void paintEvent(QPaintEvent* e) override
    {
        Base::paintEvent(e);
        if (form_.isLoaded()) form_.Paint();
    }

public:
    Form& owningForm() const { return form_; }

private:
    bool hasTabStop() const
    {
        for (const QWidget* w : this->template findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) return true;
        return false;
    }
    Form& form_;
};

using FormWidget = FormWidgetT<QWidget>;
using MainFormWidget = FormWidgetT<QMainWindow>;

}  // namespace detail

bool offerKey(const Form& form, int keyCode, int shift)
{
    if (keyCode == 0) return false;
    const std::function<bool(int, int)>* offer = &form.keyOfferer();
    if (!*offer && form.mdiHost()) offer = &form.mdiHost()->keyOfferer();
    return *offer && (*offer)(keyCode, shift);
}

Form* formOfWindow(const QWidget* w)
{
    if (const auto* f = dynamic_cast<const detail::FormWidget*>(w)) return &f->owningForm();
    if (const auto* m = dynamic_cast<const detail::MainFormWidget*>(w)) return &m->owningForm();
    return nullptr;
}

// ---- Screen ----------------------------------------------------------------

// The box a refusal's words stand for: its leaving, or its text read again as
// it did at the refusal, ends them. A menu or a pop-up taking the focus for a
// while, or another window, is no leaving.
class RefusalWatch final : public QObject {
public:
    explicit RefusalWatch(std::function<void()> gone) : gone_(std::move(gone)) {}

    void watch(QWidget* box)
    {
        stop();
        box_ = box;
        if (!box) return;
        box->installEventFilter(this);
        auto* edit = qobject_cast<QLineEdit*>(box);
        if (auto* list = qobject_cast<QComboBox*>(box); list && !edit) edit = list->lineEdit();
        if (!edit) return;
        textWatch_ = connect(edit, &QLineEdit::textChanged, this, [this, then = edit->text()](const QString& now) {
            if (now == then) gone_();
        });
    }
    void stop()
    {
        if (box_) box_->removeEventFilter(this);
        box_ = nullptr;
        disconnect(textWatch_);
    }
    const QWidget* box() const { return box_; }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == box_ && e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason &&
                reason != Qt::ActiveWindowFocusReason)
                gone_();
        }
        return false;
    }

private:
    std::function<void()> gone_;
    QPointer<QWidget> box_;
    QMetaObject::Connection textWatch_;
};

Screen::Screen() = default;

Screen::~Screen()
{
    if (overrideSet_ && QGuiApplication::instance()) QGuiApplication::restoreOverrideCursor();
}

void Screen::setMousePointer(int pointer)
{
    mousePointer_ = pointer;
    if (!QGuiApplication::instance()) return;
    if (pointer == Pointer::Default) {
        if (overrideSet_) QGuiApplication::restoreOverrideCursor();
        overrideSet_ = false;
        return;
    }
    const QCursor cursor(cursorShapeOf(pointer));
    if (overrideSet_)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    overrideSet_ = true;
}

double Screen::TwipsPerPixelX() const { return twipsPerPixelX(); }
double Screen::TwipsPerPixelY() const { return twipsPerPixelY(); }

double Screen::Width() const
{
    auto* s = QGuiApplication::primaryScreen();
    return s ? twipsFromPixelsX(s->geometry().width()) : 0.0;
}
double Screen::Height() const
{
    auto* s = QGuiApplication::primaryScreen();
    return s ? twipsFromPixelsY(s->geometry().height()) : 0.0;
}
double Screen::WorkAreaWidth() const
{
    auto* s = QGuiApplication::primaryScreen();
    return s ? twipsFromPixelsX(s->availableGeometry().width()) : 0.0;
}
double Screen::WorkAreaHeight() const
{
    auto* s = QGuiApplication::primaryScreen();
    return s ? twipsFromPixelsY(s->availableGeometry().height()) : 0.0;
}

Control* Screen::ActiveControl() const { return focusedControl(); }

bool Screen::reportHandlerFault(const std::string& sub, std::exception_ptr fault) const
{
    if (!faultReport_) return false;
    try {
        faultReport_(sub, fault);
    } catch (...) {
        // A report that fails itself ends there: the program goes on.
    }
    return true;
}

void Screen::tellKeyRefused(const std::string& words, QWidget* box)
{
    QApplication::beep();
    if (!refusalTeller_) return;
    if (!refusalWatch_) refusalWatch_ = std::make_unique<RefusalWatch>([this] { refusalGone(); });
    refusalWatch_->watch(box ? box : QApplication::focusWidget());
    refusalStanding_ = true;
    refusalTeller_(words);
}

void Screen::controlEntered(const QWidget* control)
{
    if (refusalStanding_ && (!refusalWatch_ || refusalWatch_->box() != control)) refusalGone();
}

void Screen::pasteRefused(QWidget* box)
{
    std::string words = std::exchange(heldPasteWords_, {});
    if (words.empty())
        QApplication::beep();
    else
        tellKeyRefused(words, box);
}

void Screen::refusalGone()
{
    if (refusalWatch_) refusalWatch_->stop();
    if (!std::exchange(refusalStanding_, false) || !refusalTeller_) return;
    refusalTeller_({});
}

void Screen::formActivated(Form* f)
{
    if (f == activeForm_) return;
    Form* previous = activeForm_;
    activeForm_ = f;
    if (previous) previous->Deactivate();
    // A Deactivate that gave the activation to another window (a message
    // sending the focus back) has the last word: no Activate for this one.
    if (activeForm_ != f) return;
    if (f) f->Activate();
}

void Screen::formGone(Form* f)
{
    if (activeForm_ == f) activeForm_ = nullptr;
}

// ---- Form ------------------------------------------------------------------

Form::Form(Screen& screen, std::string name) : screen_(screen), name_(std::move(name))
{
    auto* w = new detail::FormWidget(*this);
    w->setObjectName(QString::fromStdString(name_));
    w->setFocusPolicy(Qt::StrongFocus);
    widget_ = w;
    client_ = w;
    backColor_ = rgb(w->palette().color(QPalette::Window).red(), w->palette().color(QPalette::Window).green(),
                     w->palette().color(QPalette::Window).blue());
}

Form::Form(Screen& screen, std::string name, QWidget* topWidget, QWidget* client)
    : screen_(screen), name_(std::move(name)), widget_(topWidget), client_(client)
{
    backColor_ = rgb(192, 192, 192);
}

bool Form::handlerFailed(const char* event, std::exception_ptr fault) const
{
    return screen_.reportHandlerFault(std::string("Form_") + event + " of " + name_, fault);
}

Form::~Form()
{
    screen_.formGone(this);
    if (mdiHost_) mdiHost_->forgetChild(this);
    if (modalLoop_) modalLoop_->quit();
    if (sub_)
        delete sub_.data();
    else if (widget_)
        delete widget_.data();
}

QWidget* Form::widget() const { return widget_; }
QWidget* Form::clientWidget() const { return client_; }
QWidget* Form::outerWidget() const { return sub_ ? static_cast<QWidget*>(sub_.data()) : widget_.data(); }

void Form::ensureLoaded()
{
    if (loaded_ || loading_) return;
    loading_ = true;
    loaded_ = true;
    Load();
    loading_ = false;
}

void Form::load() { ensureLoaded(); }

void Form::Show()
{
    ensureLoaded();
    if (!loaded_) return;
    if (mdiHost_) {
        ShowAsMdiChild(*mdiHost_);
        return;
    }
    widget_->show();
    bringToFront(widget_);
}

void Form::ShowModal()
{
    ensureLoaded();
    if (!loaded_ || modal_) return;
    modal_ = true;
    widget_->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    widget_->show();
    bringToFront(widget_);
    if (widget_->isVisible()) loop.exec();
    modalLoop_ = nullptr;
    modal_ = false;
    if (widget_) {
        const bool vis = widget_->isVisible();
        if (vis) widget_->hide();
        widget_->setWindowModality(Qt::NonModal);
        if (vis) widget_->show();
    }
}

void Form::ShowAsMdiChild(MdiForm& host)
{
    ensureLoaded();
    if (!loaded_) return;
    if (!sub_) {
        sub_ = host.mdiArea()->addSubWindow(widget_);
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        mdiHost_ = &host;
        host.hosted_.push_back(this);
    }
    host.addChild(this);
    // Showing a new child activates it at once; when that activation's
    // Deactivate sent the focus back to another window, that window keeps it.
    const QVariant callsBefore = host.mdiArea()->property(kFrontCalls);
    widget_->show();
    sub_->show();
    if (host.mdiArea()->property(kFrontCalls) != callsBefore) return;
    BringToFront();
}

void Form::BringToFront()
{
    if (!loaded_) return;
    if (!sub_ || !mdiHost_) {
        if (widget_ && widget_->isVisible()) bringToFront(widget_);
        return;
    }
    QMdiArea* area = mdiHost_->mdiArea();
    if (!sub_->isVisible()) return;
    // The calls are counted on the area, so the last one is known.
    const unsigned call = area->property(kFrontCalls).toUInt() + 1;
    area->setProperty(kFrontCalls, call);
    if (area->activeSubWindow() != sub_) area->setActiveSubWindow(sub_);
    // A window that its activation's Deactivate sent the focus back to has the
    // front: this one does not take it over again.
    if (area->property(kFrontCalls).toUInt() != call) return;
    sub_->raise();
    // Once the activation under way is done (the area may still give the focus
    // to the window it was activating), the window asked for last is made the
    // active one again, in front, its box given the focus back.
    QTimer::singleShot(0, sub_, [this, s = sub_, call, hostAlive = QPointer<QMdiArea>(area)] {
        if (!s || !hostAlive || hostAlive->property(kFrontCalls).toUInt() != call || !loaded_ || !s->isVisible())
            return;
        if (hostAlive->activeSubWindow() != s) {
            hostAlive->setActiveSubWindow(s);
            if (Control* c = lastFocus(); c && c->widget() && c->widget()->isVisible())
                c->widget()->setFocus(Qt::OtherFocusReason);
        }
        s->raise();
    });
}

void Form::Hide()
{
    if (QWidget* o = outerWidget()) o->hide();
}

bool Form::queryUnload(UnloadMode mode)
{
    int cancel = 0;
    QueryUnload(cancel, mode);
    return cancel == 0;
}

bool Form::finishUnload()
{
    int cancel = 0;
    Unload(cancel);
    if (cancel != 0) return false;
    loaded_ = false;
    closingByLayer_ = true;
    if (QWidget* o = outerWidget()) o->hide();
    closingByLayer_ = false;
    if (modalLoop_) modalLoop_->quit();
    if (mdiHost_) mdiHost_->removeChild(this);
    screen_.formGone(this);
    Unloaded();
    return true;
}

bool Form::handleClose(UnloadMode mode)
{
    // The user closing the window leaves its box first, while the window is
    // whole; the program's own closing roads leave none.
    if (mode == UnloadMode::FormControlMenu) leaveFocusedBox(this, false);
    if (!queryUnload(mode)) return false;
    return finishUnload();
}

bool Form::unload(UnloadMode mode)
{
    if (!loaded_) return true;
    if (auto* mdi = dynamic_cast<MdiForm*>(this)) return mdi->closeAll(mode);
    return handleClose(mode);
}

void Form::setOwner(Form* owner)
{
    owner_ = owner;
    if (mdiHost_ || !widget_) return;
    const Qt::WindowFlags flags = widget_->windowFlags() | Qt::Window;
    const bool vis = widget_->isVisible();
    QWidget* parent = nullptr;
    if (owner) parent = owner->mdiHost_ ? owner->mdiHost_->widget() : owner->widget();
    widget_->setParent(parent, flags);
    if (vis) widget_->show();
}

void Form::setCaption(const std::string& c)
{
    caption_ = c;
    if (widget_) widget_->setWindowTitle(QString::fromStdString(c));
}

WindowState Form::windowState() const
{
    QWidget* o = outerWidget();
    if (!o) return WindowState::Normal;
    const auto s = o->windowState();
    if (s & Qt::WindowMinimized) return WindowState::Minimized;
    if (s & Qt::WindowMaximized) return WindowState::Maximized;
    return WindowState::Normal;
}

void Form::setWindowState(WindowState s)
{
    QWidget* o = outerWidget();
    if (!o) return;
    Qt::WindowStates st = Qt::WindowNoState;
    if (s == WindowState::Minimized) st = Qt::WindowMinimized;
    if (s == WindowState::Maximized) st = Qt::WindowMaximized;
    if (o->isVisible()) {
        if (s == WindowState::Minimized)
            o->showMinimized();
        else if (s == WindowState::Maximized)
            o->showMaximized();
        else
            o->showNormal();
    } else {
        o->setWindowState(st);
    }
}

void Form::setBorderStyle(BorderStyle b)
{
    borderStyle_ = b;
    if (!widget_ || mdiHost_) return;
    Qt::WindowFlags f = Qt::Window;
    switch (b) {
    case BorderStyle::None: f |= Qt::FramelessWindowHint; break;
    // Without CustomizeWindowHint the window manager adds minimise and
    // maximise buttons of its own: a dialog has its close button only.
    case BorderStyle::FixedSingle:
    case BorderStyle::FixedDialog:
        f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case BorderStyle::FixedToolWindow:
    case BorderStyle::SizableToolWindow:
        f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    default: break;
    }
    const bool vis = widget_->isVisible();
    widget_->setWindowFlags(f);
    if (vis) widget_->show();
}

bool Form::Visible() const
{
    QWidget* o = outerWidget();
    return o && o->isVisible();
}

bool Form::Enabled() const { return widget_ && widget_->isEnabled(); }
void Form::setEnabled(bool v)
{
    if (widget_) widget_->setEnabled(v);
}

void Form::setBackColor(Color c)
{
    backColor_ = c;
    if (!client_) return;
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, toQColor(c));
    client_->setPalette(p);
    client_->setAutoFillBackground(true);
}

namespace {
// Where a window stands with its frame. A maximised window stands on its
// screen's work area, also before the window system has grown it there, so
// what is centred over it as it shows is centred over what the user sees.
QRect OuterRect(const QWidget* o)
{
    if (!o->isWindow()) return o->geometry();
    if ((o->windowState() & Qt::WindowMaximized) && !(o->windowState() & Qt::WindowMinimized))
        if (const QScreen* s = o->screen() ? o->screen() : QGuiApplication::primaryScreen())
            return s->availableGeometry();
    return o->frameGeometry();
}
}  // namespace

double Form::Left() const
{
    QWidget* o = outerWidget();
    return o ? twipsFromPixelsX(OuterRect(o).x()) : 0;
}
double Form::Top() const
{
    QWidget* o = outerWidget();
    return o ? twipsFromPixelsY(OuterRect(o).y()) : 0;
}
double Form::Width() const
{
    QWidget* o = outerWidget();
    return o ? twipsFromPixelsX(OuterRect(o).width()) : 0;
}
double Form::Height() const
{
    QWidget* o = outerWidget();
    return o ? twipsFromPixelsY(OuterRect(o).height()) : 0;
}

namespace {
// A maximised child window made normal for the moment and maximised again,
// unseen: what is placed meanwhile is the rectangle it is restored to.
class WhileNormal {
public:
    explicit WhileNormal(QWidget& w) : w_(w), updates_(w.updatesEnabled())
    {
        w_.setUpdatesEnabled(false);
        w_.showNormal();
    }
    ~WhileNormal()
    {
        w_.showMaximized();
        w_.setUpdatesEnabled(updates_);
    }
    WhileNormal(const WhileNormal&) = delete;
    WhileNormal& operator=(const WhileNormal&) = delete;

private:
    QWidget& w_;
    bool updates_;
};
}  // namespace

void Form::Move(double left, double top, double width, double height) { place(left, top, width, height, false); }

void Form::MoveOuter(double left, double top, double width, double height) { place(left, top, width, height, true); }

void Form::place(double left, double top, double width, double height, bool outerKnownLater)
{
    QWidget* o = outerWidget();
    if (!o) return;
    // A minimised child is laid out by the main window's area: moving or sizing
    // it would leave a frameless panel of the given size.
    if (mdiHost_ && windowState() == WindowState::Minimized) return;
    // A maximised one is placed where it comes back to when restored.
    if (mdiHost_ && windowState() == WindowState::Maximized) {
        const WhileNormal normal(*o);
        place(left, top, width, height, outerKnownLater);
        return;
    }
    o->move(pixelsFromTwipsX(left), pixelsFromTwipsY(top));
    if (width < 0 && height < 0) return;
    pendingOuter_ = QSize();
    if (width < 0) width = Width();
    if (height < 0) height = Height();
    int fw = 0, fh = 0;
    if (o->isWindow()) {
        fw = o->frameGeometry().width() - o->width();
        fh = o->frameGeometry().height() - o->height();
    }
    const QSize outer(pixelsFromTwipsX(width), pixelsFromTwipsY(height));
    o->resize(std::max(0, outer.width() - fw), std::max(0, outer.height() - fh));
    // Before the window manager has framed the window its frame reads as none:
    // a rectangle that was saved with its frame takes the frame off once it is known.
    if (outerKnownLater && o->isWindow() && fw == 0 && fh == 0) {
        pendingOuter_ = outer;
        pendingInner_ = o->size();
    }
}

namespace {
const char* const kSizeNotNormal = "quellaSizeNotNormal";
}  // namespace

void Form::settleOuterSize()
{
    if (!pendingOuter_.isValid()) return;
    QWidget* o = outerWidget();
    if (!o || !o->isWindow()) {
        pendingOuter_ = QSize();
        return;
    }
    // Maximised or minimised: the normal size comes back later, and is settled
    // then. The size it has meanwhile is no user's: it may still stand as the
    // state turns normal, before the window system gives the normal size back.
    if (o->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        o->setProperty(kSizeNotNormal, o->size());
        return;
    }
    if (o->size() != pendingInner_) {
        if (o->size() == o->property(kSizeNotNormal).toSize()) return;
        pendingOuter_ = QSize();  // sized since, by the user or by code: theirs stands
        return;
    }
    const int fw = o->frameGeometry().width() - o->width();
    const int fh = o->frameGeometry().height() - o->height();
    if (fw == 0 && fh == 0) return;
    const QSize outer = pendingOuter_;
    pendingOuter_ = QSize();
    o->resize(std::max(0, outer.width() - fw), std::max(0, outer.height() - fh));
}

void Form::setClientSize(double width, double height)
{
    if (!client_) return;
    if (mdiHost_ && windowState() == WindowState::Minimized) return;  // laid out by the main window's area
    if (mdiHost_ && windowState() == WindowState::Maximized) {
        // Sized as it comes back when restored.
        const WhileNormal normal(*outerWidget());
        setClientSize(width, height);
        return;
    }
    const int dw = pixelsFromTwipsX(width) - client_->width();
    const int dh = pixelsFromTwipsY(height) - client_->height();
    QWidget* o = outerWidget();
    o->resize(o->width() + dw, o->height() + dh);
}

Control* Form::ActiveControl() const
{
    if (!widget_) return nullptr;
    QWidget* fw = widget_->focusWidget();
    if (!fw) return nullptr;
    Control* c = controlOf(fw);
    return c && c->form() == this ? c : nullptr;
}

void Form::raiseActivated()
{
    if (auto* mdi = dynamic_cast<MdiForm*>(this)) {
        if (Form* child = mdi->ActiveMdiChild()) {
            screen_.formActivated(child);
            return;
        }
    }
    screen_.formActivated(this);
}

// ---- MdiForm ---------------------------------------------------------------

MdiForm::MdiForm(Screen& screen, std::string name) : Form(screen, name, nullptr, nullptr)
{
    auto* w = new detail::MainFormWidget(*this);
    w->setObjectName(QString::fromStdString(name));
    auto* area = new QMdiArea(w);
    area->setObjectName(QStringLiteral("mdiArea"));
    w->setCentralWidget(area);
    widget_ = w;
    client_ = w;
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [this](QMdiSubWindow* sub) {
        if (!sub) return;
        for (Form* f : children_) {
            if (f->sub_ == sub) {
                activeChild_ = f;
                screen_.formActivated(f);
                return;
            }
        }
    });
}

MdiForm::~MdiForm()
{
    for (Form* f : hosted_) f->mdiHost_ = nullptr;
    hosted_.clear();
    children_.clear();
}

QMainWindow* MdiForm::mainWindow() const { return static_cast<QMainWindow*>(widget()); }
QMdiArea* MdiForm::mdiArea() const { return static_cast<QMdiArea*>(mainWindow()->centralWidget()); }

std::vector<Form*> MdiForm::children() const { return children_; }

Form* MdiForm::ActiveMdiChild() const
{
    QMdiSubWindow* sub = mdiArea()->activeSubWindow();
    for (Form* f : children_)
        if (f->sub_ == sub) return f;
    return nullptr;
}

void MdiForm::addChild(Form* f)
{
    if (std::find(children_.begin(), children_.end(), f) == children_.end()) children_.push_back(f);
}

void MdiForm::removeChild(Form* f)
{
    children_.erase(std::remove(children_.begin(), children_.end(), f), children_.end());
    if (activeChild_ == f) activeChild_ = nullptr;
}

void MdiForm::forgetChild(Form* f)
{
    removeChild(f);
    hosted_.erase(std::remove(hosted_.begin(), hosted_.end(), f), hosted_.end());
}

bool MdiForm::closeAll(UnloadMode mode)
{
    if (!queryUnload(mode)) return false;
    const auto kids = children_;
    for (Form* f : kids)
        if (f->isLoaded() && !f->queryUnload(UnloadMode::FormMDIForm)) return false;
    for (Form* f : kids)
        if (f->isLoaded() && !f->finishUnload()) return false;
    return finishUnload();
}

// ---- DoEvents --------------------------------------------------------------

void DoEvents()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace quella::forms
