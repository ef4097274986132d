/*
 * Works out window positions from the sizes of the form, the screen and an optional owner, and
 * moves the form there.
 */
#include "app/windows/window_helpers.h"

#include <algorithm>

namespace quella {

void CenterForm(forms::Form& form, const forms::Screen& screen)
{
    if (form.isMdiChild()) return;
    const double left = (screen.Width() - form.Width()) / 2;
    const double top = (screen.Height() - form.Height()) / 2;
    form.Move(std::max(0.0, left), std::max(0.0, top));
}

void CenterFormOverOwner(forms::Form& form, const forms::Form* owner, const forms::Screen& screen)
{
    if (!owner || form.isMdiChild()) {
        CenterForm(form, screen);
        return;
    }
    double left = owner->Left() + (owner->Width() - form.Width()) / 2;
    double top = owner->Top() + (owner->Height() - form.Height()) / 2;
    // The right and bottom limits come first and zero last, so a form larger than the screen keeps
    // its top left corner in view.
    left = std::min(left, screen.Width() - form.Width());
    top = std::min(top, screen.Height() - form.Height());
    form.Move(std::max(0.0, left), std::max(0.0, top));
}

}  // namespace quella
