#pragma once
// Small services every window of the main program uses.

#include "platform/forms/form.h"
#include "platform/forms/screen.h"

namespace quella {

// Centres a window on the screen (an MDI child in the main window's inner area).
void CenterForm(forms::Form& form, const forms::Screen& screen);
// Centres a window over another one, kept inside the screen; on the screen
// when there is no other window.
void CenterFormOverOwner(forms::Form& form, const forms::Form* owner, const forms::Screen& screen);

}  // namespace quella
