#pragma once
// Keys are offered first to the form's offerer (the toolbar's accelerators); a
// child of the main window that set none of its own offers them to the main
// window's, so the shortcuts work in every window inside it.

namespace quella::forms {

class Form;

// True when the offerer took the key.
bool offerKey(const Form& form, int keyCode, int shift);

}  // namespace quella::forms
