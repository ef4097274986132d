#pragma once
// Key codes and shift states as the windows test them: virtual key codes
// (13 Enter, 37..40 arrows, 46 Delete, ...) and the shift bit set 1 Shift, 2 Ctrl, 4 Alt.

class QKeyEvent;

namespace quella::forms {

namespace Key {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int Apps = 93;  // the context-menu key
constexpr int F1 = 112;
}  // namespace Key

namespace ShiftState {
constexpr int Shift = 1;
constexpr int Ctrl = 2;
constexpr int Alt = 4;
}  // namespace ShiftState

// Virtual key code of a Qt key event; 0 when the key has none.
int keyCodeOf(const QKeyEvent& e);
// Shift bit set of a Qt key event.
int shiftStateOf(const QKeyEvent& e);
// The character code a key event types (KeyPress), 0 when it types none.
// Backspace 8, Enter 13, Esc 27, Ctrl+letter 1..26; Delete and the arrows type nothing;
// Alt with a key types nothing, but Ctrl+Alt (AltGr) types the character it gives.
int charCodeOf(const QKeyEvent& e);
// Alt (without Ctrl) held with a key that carries text: a menu access key,
// never a character. Ctrl+Alt with a character is AltGr, which types it.
bool altKeyTypesNothing(const QKeyEvent& e);
// Ctrl (without Alt) with a letter other than the clipboard's C, V and X: in a
// box a shortcut only (KeyDown), never a character code such as Ctrl+H's 8
// that a filter would take for Backspace.
bool ctrlLetterEditsNothing(int charCode, const QKeyEvent& e);

}  // namespace quella::forms
