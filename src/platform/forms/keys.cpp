/*
 * Translates Qt key events into virtual key codes, shift bits and character codes. One key press
 * can be asked about in each way: the key code tells which key it was, the character code what it
 * types, and two tests pick out Alt and Ctrl combinations that should type nothing. The functions
 * keep no state and read only the event and their arguments.
 */
#include "platform/forms/keys.h"

#include <QKeyEvent>

namespace quella::forms {

int keyCodeOf(const QKeyEvent& e)
{
    const int k = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    // Keypad digits have codes of their own: 5 gives 101 on the keypad and 53 in the main row.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return keypad ? 96 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return Key::F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return Key::Back;
    // Qt reports Shift+Tab as Backtab; both give Tab, and the Shift shows only in shiftStateOf.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Return;
    case Qt::Key_Shift: return Key::Shift;
    case Qt::Key_Control: return Key::Control;
    // The names cross here: Key::Menu is the Alt key, while Qt's Key_Menu becomes Key::Apps.
    case Qt::Key_Alt: return Key::Menu;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_PageUp: return Key::PageUp;
    case Qt::Key_PageDown: return Key::PageDown;
    case Qt::Key_End: return Key::End;
    case Qt::Key_Home: return Key::Home;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Insert: return Key::Insert;
    case Qt::Key_Delete: return Key::Delete;
    case Qt::Key_Menu: return Key::Apps;
    // Off the keypad an asterisk is Shift+8, so it reports 56, the code of the 8 key.
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    // Plus shares its main key with the equals sign, hence 187 for both.
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    // Shifted symbols report the key they sit on (US layout), as Shift plus that key.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Underscore: return 189;
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Bar: return 220;
    case Qt::Key_Colon: return 186;
    case Qt::Key_QuoteDbl: return 222;
    case Qt::Key_Less: return 188;
    case Qt::Key_Greater: return 190;
    case Qt::Key_Question: return 191;
    case Qt::Key_AsciiTilde: return 192;
    default: return 0;
    }
}

namespace {
// The printable character the event's text starts with; 0 for none.
int printableOf(const QKeyEvent& e)
{
    const QString t = e.text();
    if (t.isEmpty()) return 0;
    // Read as UCS-4, so a character stored as a surrogate pair comes out whole.
    const char32_t c = t.toUcs4().value(0);
    // Control characters, which Ctrl combinations can leave in the text, do not count as
    // printable.
    if (c < 32 || c == 127) return 0;
    return static_cast<int>(c);
}
}  // namespace

// The bits add up: Ctrl+Shift gives 3, and no modifier gives 0.
int shiftStateOf(const QKeyEvent& e)
{
    int s = 0;
    if (e.modifiers() & Qt::ShiftModifier) s |= ShiftState::Shift;
    if (e.modifiers() & Qt::ControlModifier) s |= ShiftState::Ctrl;
    if (e.modifiers() & Qt::AltModifier) s |= ShiftState::Alt;
    return s;
}

// Named keys are settled first, whatever the modifiers, since their event text may hold a control
// character or nothing.
int charCodeOf(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Backspace: return Key::Back;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Return;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0;
    default: break;
    }
    const bool ctrl = e.modifiers() & Qt::ControlModifier;
    const bool alt = e.modifiers() & Qt::AltModifier;
    // Both modifiers together must be tested before either alone, or AltGr characters would be
    // lost to the Alt or Ctrl rule.
    if (alt && ctrl) return printableOf(e);
    if (alt) return 0;
    if (ctrl) {
        // Taken from the key and not from the text: Ctrl+C gives 3, while Ctrl with a digit gives
        // 0.
        if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z) return 1 + (e.key() - Qt::Key_A);
        return 0;
    }
    return printableOf(e);
}

bool altKeyTypesNothing(const QKeyEvent& e)
{
    const Qt::KeyboardModifiers m = e.modifiers();
    // Asks printableOf because charCodeOf already answers 0 for Alt alone and could not tell
    // whether the key carries text.
    return (m & Qt::AltModifier) && !(m & Qt::ControlModifier) && printableOf(e) != 0;
}

bool ctrlLetterEditsNothing(int charCode, const QKeyEvent& e)
{
    const Qt::KeyboardModifiers m = e.modifiers();
    if (!(m & Qt::ControlModifier) || (m & Qt::AltModifier)) return false;
    // The key is tested as well as the code: Ctrl+H and Backspace both have code 8, but only the
    // first is a letter.
    if (e.key() < Qt::Key_A || e.key() > Qt::Key_Z) return false;
    // 3, 22 and 24 are the codes of Ctrl+C, Ctrl+V and Ctrl+X.
    return charCode != 3 && charCode != 22 && charCode != 24;
}

}  // namespace quella::forms
