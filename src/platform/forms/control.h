#pragma once
// The base of every control: a Qt widget with the properties and events the
// windows are written against. Geometry is in twips, relative to the inner
// area of the control's container. Colours are red + 256*green + 65536*blue.

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/event.h"

class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QObject;
class QEvent;

namespace quella::forms {

class Form;
class Container;
class Control;

using Color = int;  // red + 256*green + 65536*blue
constexpr Color rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
// The colour as Qt paints it.
QColor toQColor(Color c);

// The cursor shape of each standard pointer constant (1 to 15); nullopt for any other value.
std::optional<Qt::CursorShape> standardPointerShape(int pointer);
// What a control or the screen shows for a pointer value: the standard shapes, the pointing
// hand for the grids' link pointer (Pointer::Link), the arrow for any other value.
Qt::CursorShape cursorShapeOf(int pointer);

// System colours the windows use for locked and normal boxes.
namespace SysColor {
Color buttonFace();
Color buttonShadow();
Color window();
Color windowText();
Color grayText();  // the text of what cannot be chosen
Color light3D();
}  // namespace SysColor

enum class ControlKind {
    TextBox,
    Label,
    Frame,
    CommandButton,
    ImageButton,
    CheckBox,
    OptionButton,
    ComboBox,
    ListBox,
    ScrollBar,
    TabControl,
    ProgressBar,
    StatusBar,
    Timer,
    PictureBox,
    TreeView,
    ListView,
    ImageList,
    Other
};

enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

namespace detail {
class ControlFilter;
}

// Anything that holds controls: forms, frames, picture boxes, tab pages.
class Container {
public:
    virtual ~Container() = default;
    // The widget children are placed on.
    virtual QWidget* clientWidget() const = 0;
    // The form this container belongs to (itself for a form).
    virtual Form* form() const = 0;

    const std::vector<Control*>& controls() const { return controls_; }
    // Every control on this container and the containers inside it.
    std::vector<Control*> allControls() const;
    Control* findControl(const std::string& name, int index = -1) const;

    // Inner size in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

private:
    friend class Control;
    std::vector<Control*> controls_;
};

class Control : public EventSource {
public:
    Control(Container& parent, std::string name, int index = -1);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual ControlKind kind() const = 0;
    QWidget* widget() const { return widget_; }
    const std::string& Name() const { return name_; }
    // Index within its control array; -1 for a control that is not in one.
    int Index() const { return index_; }
    Container& container() const { return *parent_; }
    Form* form() const;

    // Geometry in twips.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);
    // A negative width or height keeps the current one.
    void Move(double left, double top, double width = -1, double height = -1);

    bool Visible() const;
    void setVisible(bool v);
    bool Enabled() const;
    void setEnabled(bool v);
    Color ForeColor() const { return foreColor_; }
    void setForeColor(Color c);
    Color BackColor() const { return backColor_; }
    void setBackColor(Color c);
    const std::string& ToolTipText() const { return toolTip_; }
    void setToolTipText(const std::string& t);
    const std::string& Tag() const { return tag_; }
    void setTag(const std::string& t) { tag_ = t; }
    void setTabStop(bool v);
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    void setFontBold(bool b);
    void setFontSize(double points);
    void setFontName(const std::string& name);
    // 0 to the front, 1 to the back.
    void ZOrder(int position = 0);

    void SetFocus();
    bool hasFocus() const;
    // Whether the user has edited the control's text since it last took the
    // focus: an edit its leaving rules have not yet seen.
    bool EditedSinceEntered() const { return editedSinceEntered_; }

    // Copies the designed properties of another control of the same kind
    // (control arrays create elements this way). The copy starts hidden.
    virtual void copyFrom(const Control& other);

    // A handler's fault, reported as in Sub <name>_<event> of <form>.
    bool handlerFailed(const char* event, std::exception_ptr fault) const override;

    Event<> GotFocus{*this, "GotFocus"};
    Event<> LostFocus{*this, "LostFocus"};
    Event<> Click{*this, "Click"};
    Event<> DblClick{*this, "DblClick"};
    Event<int&, int> KeyDown{*this, "KeyDown", SwallowKey};  // key code (set 0 to swallow), shift state
    Event<int&, int> KeyUp{*this, "KeyUp", SwallowKey};
    Event<int&> KeyPress{*this, "KeyPress", RefuseCharacter};       // character code (replace it, or set 0 to refuse)
    Event<int, int, double, double> MouseDown{*this, "MouseDown"};  // button, shift, x, y in twips
    Event<int, int, double, double> MouseMove{*this, "MouseMove"};
    Event<int, int, double, double> MouseUp{*this, "MouseUp"};

    // Raises LostFocus; a box whose leaving rules failed gives back what it
    // showed when it was entered.
    void raiseLostFocus()
    {
        if (LostFocus()) leavingRulesFailed();
    }
    // The box entered again without a focus change (a save road left it and came back).
    virtual void enteredAgain() {}

    // Runs the key path as a typed key would: used by the event filter and by tests.
    // Returns true when the key was consumed.
    bool processKey(QKeyEvent& e);
    // What an input method (a dead key, a compose sequence, an IME) hands the
    // control: what it commits goes through KeyPress (applyCommit); text still
    // being composed is neither shown nor stored. Used by the event filter and
    // by tests.
    void processInputMethod(const QInputMethodEvent& e);

protected:
    // Derived constructors create their widget and hand it here.
    void attach(QWidget* w);
    // Another widget whose events belong to this control (an inner list, an editor).
    void attachPart(QWidget* w);

    // Whether the layer raises Click from mouse releases (kinds without a native click signal).
    virtual bool clickFromMouse() const { return false; }
    // After KeyPress: the character as it stands. Return true when consumed;
    // false lets the widget handle the original key (only when the character is unchanged).
    virtual bool applyChar(int charCode, QKeyEvent& original);
    // A key that types no character, not swallowed by KeyDown. Return true when consumed.
    virtual bool applyNonCharKey(int keyCode, int shift, QKeyEvent& original);
    // Whether Enter goes to the form's default button while this control has the focus.
    virtual bool enterGoesToDefault() const { return true; }
    // An editing shortcut of the control's own (Ctrl+Z, Ctrl+A), after KeyDown
    // let the key through and before KeyPress. Return true when consumed.
    virtual bool applyEditKey(int keyCode, int shift)
    {
        (void)keyCode;
        (void)shift;
        return false;
    }
    // After GotFocus has run (the focus came by a key, a click or code).
    virtual void focusArrived() {}
    // A LostFocus handler failed.
    virtual void leavingRulesFailed() {}
    // SetFocus gave the focus where no GotFocus follows: the control held it,
    // or its window's activation brings it.
    virtual void focusGivenBack() {}
    // Whether the widget must not see this mouse event (MouseDown and the
    // other events of the layer are raised all the same).
    virtual bool holdsMouseEvent(const QMouseEvent& e)
    {
        (void)e;
        return false;
    }
    void applyColors();
    // What an input method committed, its control characters taken out: by
    // default each character through KeyPress and in as a typed one.
    virtual void applyCommit(const QString& committed);
    // Raises KeyPress on the form (when it previews keys) and on this control.
    int raiseKeyPress(int charCode);
    // Sends a key to the widget itself, past the layer's filter.
    void sendRawKey(QKeyEvent& e);
    // A user's edit of the text (typed, pasted, cut, undone).
    void noteUserEdit();

    QPointer<QWidget> widget_;

private:
    friend class detail::ControlFilter;
    friend void leaveFocusedBox(const Form* within, bool focusComesBack);
    bool filterEvent(QObject* watched, QEvent* e);

    Container* parent_;
    std::string name_;
    int index_;
    std::string toolTip_;
    std::string tag_;
    Color foreColor_;
    Color backColor_;
    int mousePointer_ = 0;
    bool rawKey_ = false;
    bool pressed_ = false;
    bool editedSinceEntered_ = false;
    std::unique_ptr<detail::ControlFilter> filter_;
    // Twips as last set, kept while the widget still sits on the pixel they round to.
    double lastLeft_ = -1e300, lastTop_ = -1e300, lastWidth_ = -1e300, lastHeight_ = -1e300;
};

// The control a widget belongs to, or nullptr.
Control* controlOf(const QWidget* w);
// The control that has the keyboard focus as the windows see it, nullptr when
// none: while a menu opened by the keyboard stands, the one it was opened from.
Control* focusedControl();
// The leaving rules of the focused text or combo box (of a loaded form; of
// `within` when given, the box that holds its focus even while another window
// is the active one) run on what it holds, as if the focus left it: a save, or
// a road that closes its window, stores nothing that leaving would refuse or
// change. With `focusComesBack` it is entered again, as after a click on the
// toolbar and back, and keeps the focus. Either way its edit has been left.
void leaveFocusedBox(const Form* within, bool focusComesBack);

}  // namespace quella::forms
