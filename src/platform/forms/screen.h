#pragma once
// The screen as the windows see it: its size in twips, the active form and
// control, and the one mouse pointer value of the whole program (0 default,
// 11 hourglass, 13 arrow with hourglass).
// The program owns one Screen and passes it to its forms; tests make their own.

#include <exception>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace quella::forms {

class Form;
class Control;
class RefusalWatch;

namespace Pointer {
constexpr int Default = 0;
constexpr int Arrow = 1;
constexpr int Cross = 2;
constexpr int IBeam = 3;
constexpr int SizeNS = 7;
constexpr int SizeWE = 9;
constexpr int Hourglass = 11;
constexpr int NoDrop = 12;
constexpr int ArrowHourglass = 13;
constexpr int Link = 54;  // the pointing hand over a link
}  // namespace Pointer

class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);

    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;
    // The whole primary screen, in twips.
    double Width() const;
    double Height() const;
    // The area that windows may use (without task bars), in twips.
    double WorkAreaWidth() const;
    double WorkAreaHeight() const;

    Form* ActiveForm() const { return activeForm_; }
    // The control that has the keyboard focus, in any form; nullptr when none.
    Control* ActiveControl() const;

    // Forms report their activation here so Activate and Deactivate fire only
    // when the active form really changes.
    void formActivated(Form* f);
    void formGone(Form* f);

    // Where a fault that a handler of a control, a form or a tool threw is
    // reported ("cmdOK_Click of frmCPLD" and the fault); the raise then goes on.
    using HandlerFaultReport = std::function<void(const std::string& sub, std::exception_ptr fault)>;
    void setHandlerFaultReport(HandlerFaultReport report) { faultReport_ = std::move(report); }
    // False when no report is set: the fault then goes on up.
    bool reportHandlerFault(const std::string& sub, std::exception_ptr fault) const;

    // A key a box refused with a word: the beep, and the words handed to the
    // program's teller (its status bar). The words stand while the user can
    // still act on them: until the focus leaves the box (the focused widget
    // when none is named) or the user's edits bring its text back to what it
    // read at the refusal; the teller is then handed an empty text. The keys
    // typed after the refusal leave them, so "12,5" does not end as 125 unseen.
    using KeyRefusalTeller = std::function<void(const std::string& words)>;
    void setKeyRefusalTeller(KeyRefusalTeller teller) { refusalTeller_ = std::move(teller); }
    void tellKeyRefused(const std::string& words, QWidget* box = nullptr);
    // A control taking the focus: the words another box stood for go.
    void controlEntered(const QWidget* control);
    // A paste is refused whole, never a character at a time: the words of the
    // character that refuses it wait here, and the refused paste tells them
    // with its beep (a paste refused for no worded reason beeps alone).
    void holdPasteRefusal(std::string words) { heldPasteWords_ = std::move(words); }
    void pasteRefused(QWidget* box);

    // A text or combo box whose text the user edits for the first time since
    // it took the focus, told before the edit reaches the box or its Change:
    // what the box's record held is still there.
    using EditBeginWatch = std::function<void(const Control& box)>;
    void setEditBeginWatch(EditBeginWatch watch) { editBeginWatch_ = std::move(watch); }
    void editBegins(const Control& box) const
    {
        if (editBeginWatch_) editBeginWatch_(box);
    }

    // The character the keypad's decimal key types: the program's decimal
    // character, whatever the keyboard's layout puts on that key; 0 leaves the
    // key as the layout types it.
    void setKeypadDecimal(char32_t c) { keypadDecimal_ = c; }
    char32_t keypadDecimal() const { return keypadDecimal_; }

private:
    int mousePointer_ = Pointer::Default;
    bool overrideSet_ = false;
    Form* activeForm_ = nullptr;
    HandlerFaultReport faultReport_;
    void refusalGone();

    KeyRefusalTeller refusalTeller_;
    bool refusalStanding_ = false;
    std::unique_ptr<RefusalWatch> refusalWatch_;
    std::string heldPasteWords_;
    EditBeginWatch editBeginWatch_;
    char32_t keypadDecimal_ = 0;
};

}  // namespace quella::forms
