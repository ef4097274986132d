#pragma once
// A form's box in twips and the one correction both placement builds make of
// it: back inside the screen area.

#include "formhelpers/placement_math.h"
#include "platform/forms/form.h"

namespace quella::formhelpers {

inline FormBox BoxOf(const forms::Form& f) { return FormBox{f.Left(), f.Top(), f.Width(), f.Height()}; }

inline bool HasSizableBorder(const forms::Form& f)
{
    return f.borderStyle() == forms::BorderStyle::Sizable || f.borderStyle() == forms::BorderStyle::SizableToolWindow;
}

// A normal-state form moved back inside the area (and shrunk to it when it may
// be sized); a minimised or maximised one stays as it is.
inline void KeepInsideArea(forms::Form& form, double areaWidth, double areaHeight, bool sizable)
{
    if (form.windowState() != forms::WindowState::Normal) return;
    const FormBox before = BoxOf(form);
    const FormBox after = KeepOnScreen(before, areaWidth, areaHeight, sizable);
    if (after.left != before.left || after.top != before.top || after.width != before.width ||
        after.height != before.height)
        form.Move(after.left, after.top, after.width, after.height);
}

}  // namespace quella::formhelpers
