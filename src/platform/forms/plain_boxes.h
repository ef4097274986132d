#pragma once
// The typing rules of the forms' boxes for an editable list box of plain Qt
// that is no control of a form (a toolbar's list tool, the page box of a
// window laid out with plain widgets): Alt with a key is a menu key that
// types nothing, AltGr types what it gives, no entry of the list completes
// what is typed ("5" is not 50), and the composing text of a dead key or an
// input method never stands in the box. With a test, no character it refuses
// enters by any road: a key, AltGr, a dead key's or an input method's text, a
// paste or a drop; each character a key types is told as taken or refused, so
// a refusal can be told as in a box of the windows.

#include <functional>

class QComboBox;

namespace quella::forms {

// A character a key typed into a box, and whether the box refused it.
using TypedCharacterTold = std::function<void(char32_t typed, bool refused)>;

void TypeAsABox(QComboBox& box, std::function<bool(char32_t)> takes = {}, TypedCharacterTold told = {});

// The test of a box that holds a whole number of pages or percent.
inline bool IsDigitCharacter(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace quella::forms
