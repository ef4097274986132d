/*
 * Flattens a window's control tree, depth first, into one list of pointers that the caller does
 * not own.
 */
#include "services/control_walk.h"

#include "platform/forms/control.h"
#include "platform/forms/controls.h"

namespace quella {

namespace {
void Walk(const forms::Container& c, std::vector<forms::Control*>& out)
{
    for (forms::Control* ctl : c.controls()) {
        // Parent before children: a frame holding two labels gives frame, label, label.
        out.push_back(ctl);
        if (auto* inner = dynamic_cast<forms::Container*>(ctl)) Walk(*inner, out);
        if (auto* tabs = dynamic_cast<forms::TabControl*>(ctl))
            for (int t = 0; t < tabs->Tabs(); ++t) Walk(tabs->page(t), out);
    }
}
}  // namespace

std::vector<forms::Control*> EveryControl(const forms::Container& window)
{
    std::vector<forms::Control*> out;
    Walk(window, out);
    return out;
}

}  // namespace quella
