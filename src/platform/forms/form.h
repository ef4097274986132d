#pragma once
// A form: a top-level window, an MDI child of the main window, or a modal or
// modeless dialog, with the events the windows are written against.
//
// Order of events: Load once, before the first showing (or at an explicit Load);
// Resize when shown and on every size change; Activate and Deactivate when the
// active form of the program changes; QueryUnload (cancellable, with the reason)
// and Unload (cancellable) when the user or code closes it.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/event.h"

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QEventLoop;

namespace quella::forms {

class Screen;
class CommandButton;
class MdiForm;

// Why a form is being closed.
enum class UnloadMode : int {
    FormControlMenu = 0,  // the user closed it
    FormCode = 1,         // code called Unload
    AppWindows = 2,
    AppTaskManager = 3,
    FormMDIForm = 4,  // the main window is closing
    FormOwner = 5,    // its owner is closing
};

enum class WindowState : int { Normal = 0, Minimized = 1, Maximized = 2 };

enum class BorderStyle : int {
    None = 0,
    FixedSingle = 1,
    Sizable = 2,
    FixedDialog = 3,
    FixedToolWindow = 4,
    SizableToolWindow = 5
};

namespace detail {
template <class Base>
class FormWidgetT;
}

class Form : public Container, public EventSource {
public:
    Form(Screen& screen, std::string name);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    QWidget* widget() const;
    QWidget* clientWidget() const override;
    Form* form() const override { return const_cast<Form*>(this); }
    Screen& screen() const { return screen_; }
    const std::string& Name() const { return name_; }

    // Raises Load once; later calls do nothing until the form is unloaded.
    void load();
    bool isLoaded() const { return loaded_; }
    // Modeless; returns at once.
    void Show();
    // Modal: returns when the form is hidden or unloaded.
    void ShowModal();
    // Shows it as an MDI child of the main window.
    void ShowAsMdiChild(MdiForm& host);
    // A shown window made the active one and put in front of the others, so
    // that the keys it takes go where the user sees them: every road that gives
    // a window the focus (Show, a box's SetFocus after a message) comes here.
    // An activation still under way when it is called (the window the user
    // went to, whose leaving of this one raised the message) cannot put its own
    // window over this one afterwards.
    void BringToFront();
    void Hide();
    // Unloads as code does (QueryUnload with FormCode). Returns false when a
    // handler cancelled.
    bool unload(UnloadMode mode = UnloadMode::FormCode);
    // The owner stays below this form; nullptr takes the ownership away.
    void setOwner(Form* owner);
    Form* owner() const { return owner_; }
    bool isMdiChild() const { return mdiHost_ != nullptr; }
    MdiForm* mdiHost() const { return mdiHost_; }
    bool isModal() const { return modal_; }

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    WindowState windowState() const;
    void setWindowState(WindowState s);
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle b);
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool v) { keyPreview_ = v; }
    // While a KeyDown of this form or its controls runs: whether the key is the
    // repeat of a key held down (so a held key can act once).
    bool KeyAutoRepeat() const { return keyAutoRepeat_; }
    void setKeyAutoRepeat(bool v) { keyAutoRepeat_ = v; }  // for the layer
    bool Visible() const;
    bool Enabled() const;
    void setEnabled(bool v);
    Color BackColor() const { return backColor_; }
    void setBackColor(Color c);

    // Outer bounds in twips (for an MDI child, within the main window's inner area).
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void Move(double left, double top, double width = -1, double height = -1);
    // Places the window at an outer rectangle saved earlier (frame included),
    // also when the window manager has not framed it yet.
    void MoveOuter(double left, double top, double width, double height);
    void setLeft(double v) { Move(v, Top()); }
    void setTop(double v) { Move(Left(), v); }
    void setWidth(double v) { Move(Left(), Top(), v, Height()); }
    void setHeight(double v) { Move(Left(), Top(), Width(), v); }
    // Sets the inner size (the area controls use), in twips.
    void setClientSize(double width, double height);

    // The control with the focus in this form, or nullptr.
    Control* ActiveControl() const;
    CommandButton* defaultButton() const { return defaultButton_; }
    CommandButton* cancelButton() const { return cancelButton_; }
    void setDefaultButton(CommandButton* b) { defaultButton_ = b; }
    void setCancelButton(CommandButton* b) { cancelButton_ = b; }

    // Offered every key before the form and the control see it (the toolbar's
    // accelerators). Returning true consumes the key.
    void setKeyOfferer(std::function<bool(int keyCode, int shift)> f) { keyOfferer_ = std::move(f); }
    const std::function<bool(int, int)>& keyOfferer() const { return keyOfferer_; }

    // A handler's fault, reported as in Sub Form_<event> of <form>.
    bool handlerFailed(const char* event, std::exception_ptr fault) const override;

    Event<> Load{*this, "Load"};
    Event<> Activate{*this, "Activate"};
    Event<> Deactivate{*this, "Deactivate"};
    // cancel (set non-zero to keep the form), mode; a fault keeps it
    Event<int&, UnloadMode> QueryUnload{*this, "QueryUnload", [](int& cancel, UnloadMode) { cancel = 1; }};
    Event<int&> Unload{*this, "Unload", [](int& cancel) { cancel = 1; }};  // cancel; a fault keeps the form
    Event<> Resize{*this, "Resize"};
    Event<> Paint{*this, "Paint"};
    Event<int&, int> KeyDown{*this, "KeyDown", SwallowKey};  // with KeyPreview, before the control; key 0 cancels
    Event<int&, int> KeyUp{*this, "KeyUp", SwallowKey};
    Event<int&> KeyPress{*this, "KeyPress", RefuseCharacter};
    Event<> Click{*this, "Click"};
    Event<int, int, double, double> MouseDown{*this, "MouseDown"};
    Event<int, int, double, double> MouseUp{*this, "MouseUp"};
    Event<int, int, double, double> MouseMove{*this, "MouseMove"};
    // After the form is unloaded (its owner may then release it).
    Event<> Unloaded{*this, "Unloaded"};

    // For the layer: raised by the window widget.
    void raiseActivated();
    bool handleClose(UnloadMode mode);  // QueryUnload + Unload; true when it may close
    // Runs QueryUnload alone; true when nobody cancelled.
    bool queryUnload(UnloadMode mode);
    // Runs Unload alone and finishes unloading; true when nobody cancelled.
    bool finishUnload();
    // The control that last got the focus in this form (GotFocus is raised when it changes).
    Control* lastFocus() const { return lastFocus_; }
    void setLastFocus(Control* c) { lastFocus_ = c; }

protected:
    // The main window makes its own kind of top-level widget.
    Form(Screen& screen, std::string name, QWidget* topWidget, QWidget* client);
    QWidget* outerWidget() const;  // the sub-window for an MDI child, else the widget

private:
    template <class>
    friend class detail::FormWidgetT;
    friend class MdiForm;
    void ensureLoaded();
    void place(double left, double top, double width, double height, bool outerKnownLater);
    // Sizes a window placed before its frame was known to the outer size it was given.
    void settleOuterSize();

    Screen& screen_;
    std::string name_;
    std::string caption_;
    QPointer<QWidget> widget_;
    QPointer<QWidget> client_;
    QPointer<QMdiSubWindow> sub_;
    MdiForm* mdiHost_ = nullptr;
    Form* owner_ = nullptr;
    CommandButton* defaultButton_ = nullptr;
    Control* lastFocus_ = nullptr;
    CommandButton* cancelButton_ = nullptr;
    std::function<bool(int, int)> keyOfferer_;
    BorderStyle borderStyle_ = BorderStyle::Sizable;
    Color backColor_;
    bool loaded_ = false;
    bool loading_ = false;
    bool keyPreview_ = false;
    bool keyAutoRepeat_ = false;
    bool modal_ = false;
    bool closingByLayer_ = false;
    QEventLoop* modalLoop_ = nullptr;
    // An outer size (pixels) given while the window system had not told the
    // window's frame yet, and the inner size set for it meanwhile: the frame is
    // taken off once it is known, so the outer rectangle is the one given.
    QSize pendingOuter_;
    QSize pendingInner_;
};

// The program's main window: menus, tool bars and status bar around an MDI area.
class MdiForm : public Form {
public:
    MdiForm(Screen& screen, std::string name);
    ~MdiForm() override;

    QMainWindow* mainWindow() const;
    QMdiArea* mdiArea() const;
    // The open MDI children, in the order they were shown.
    std::vector<Form*> children() const;
    Form* ActiveMdiChild() const;

    // The main window closing: QueryUnload of the main window and then of each
    // child (FormMDIForm), then Unload of each child and of the main window.
    bool closeAll(UnloadMode mode);

private:
    friend class Form;
    void addChild(Form* f);
    void removeChild(Form* f);
    void forgetChild(Form* f);
    std::vector<Form*> children_;
    // Every form shown inside this one, loaded or not: an unloaded child keeps
    // its host for the next show, so the host must tell it when it goes first.
    std::vector<Form*> hosted_;
    Form* activeChild_ = nullptr;
};

// A command guard: commands that may be started again from inside DoEvents
// hold one; a second start finds it taken and returns at once.
class CommandGuard {
public:
    explicit CommandGuard(bool& busyFlag) : flag_(busyFlag), owns_(!busyFlag)
    {
        if (owns_) flag_ = true;
    }
    ~CommandGuard()
    {
        if (owns_) flag_ = false;
    }
    CommandGuard(const CommandGuard&) = delete;
    CommandGuard& operator=(const CommandGuard&) = delete;
    // False when the command was already running.
    explicit operator bool() const { return owns_; }

private:
    bool& flag_;
    bool owns_;
};

// The form whose window this widget is, or nullptr for any other widget.
Form* formOfWindow(const QWidget* w);

// Lets pending window events run (repaints, a Cancel click), then returns.
void DoEvents();

}  // namespace quella::forms
