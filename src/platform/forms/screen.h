#pragma once
// The screen as the windows see it: its size in twips, the active form and
// control, and the one mouse pointer value of the whole program (0 default,
// 11 hourglass, 13 arrow with hourglass).
// The program owns one Screen and passes it to its forms; tests make their own.

#include <exception>
#include <functional>
#include <string>

namespace quella::forms {

class Form;
class Control;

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
    Screen() = default;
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
    // program's teller (its status bar). The next key a box takes, or a box
    // taking the focus, hands an empty text, so the words stand only for the
    // key they answer.
    using KeyRefusalTeller = std::function<void(const std::string& words)>;
    void setKeyRefusalTeller(KeyRefusalTeller teller) { refusalTeller_ = std::move(teller); }
    void tellKeyRefused(const std::string& words);
    void keyTakenOrBoxEntered();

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
    KeyRefusalTeller refusalTeller_;
    bool refusalStanding_ = false;
    char32_t keypadDecimal_ = 0;
};

}  // namespace quella::forms
