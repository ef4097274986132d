#pragma once
// What a data window reaches of the main window (a function left empty does
// nothing), and the steps every data window takes the same way with it.

#include <functional>
#include <string>

#include "services/unit_switch.h"

namespace quella {

namespace forms {
class Control;
class Form;
class MdiForm;
}  // namespace forms
namespace formhelpers {
class ViewPortForm;
}

struct DataWindowLinks {
    std::function<bool(int& keyCode, int& shift)> forwardKeyDown;
    std::function<bool(int& keyCode, int& shift)> forwardKeyUp;
    std::function<void()> popupProjectMenu;
    std::function<void(int context)> setHelpContext;
    std::function<void(int panel, const std::string& text)> setPanelText;
    std::function<void(forms::Form&)> restorePlacement;  // position only
    std::function<void(forms::Form&)> savePlacement;
    // The main window's list of open unit-switch windows.
    std::function<void(UnitSwitchWindow*)> joinUnitSwitchList;
    std::function<void(UnitSwitchWindow*)> leaveUnitSwitchList;
    std::function<void(UnitSwitchWindow*)> setActiveUnitSwitchWindow;

    // Offers a key to the main window's toolbar, never Ctrl+V (that pastes into
    // the focused box); a key the toolbar used becomes 0.
    void OfferKeyDown(int& keyCode, int& shift) const;
    void OfferKeyUp(int keyCode, int shift) const;
    // The status bar's range and units panels; empty texts clear them.
    void ShowHints(const std::string& rangeText, const std::string& unitsText) const;
    void ClearHints() const { ShowHints("Range: ", "Units: "); }
    void HelpContext(int context) const
    {
        if (setHelpContext) setHelpContext(context);
    }
};

// Shows a data window as its tool does: a minimised one is restored, any other
// shown (as a child of the main window when there is one) and brought to the
// front. A window that this call loaded is then placed from its settings and
// sized to its view port, once it sits in the main window's area (which lays a
// new child out first).
void ShowDataWindow(forms::Form& form, forms::MdiForm* host, const DataWindowLinks& links,
                    formhelpers::ViewPortForm& viewPort, const forms::Control& view);

}  // namespace quella
