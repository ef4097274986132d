/*
 * Passes keys and hints from a data window to the main window, and shows such a window, placing it
 * only when this call loaded it.
 */
#include "services/data_window_links.h"

#include "formhelpers/formplacement.h"
#include "formhelpers/viewport_form.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"

namespace quella {

void DataWindowLinks::OfferKeyDown(int& keyCode, int& shift) const
{
    if (keyCode == 86 && shift == forms::ShiftState::Ctrl) return;
    if (!forwardKeyDown) return;
    // The handler works on copies, so a key it changes but does not use reaches the window as it
    // was.
    int k = keyCode, s = shift;
    if (forwardKeyDown(k, s)) keyCode = shift = 0;
}

void DataWindowLinks::OfferKeyUp(int keyCode, int shift) const
{
    if (forwardKeyUp) forwardKeyUp(keyCode, shift);
}

void DataWindowLinks::ShowHints(const std::string& rangeText, const std::string& unitsText) const
{
    if (!setPanelText) return;
    setPanelText(2, rangeText);
    setPanelText(3, unitsText);
}

void ShowDataWindow(forms::Form& form, forms::MdiForm* host, const DataWindowLinks& links,
                    formhelpers::ViewPortForm& viewPort, const forms::Control& view)
{
    if (form.isLoaded() && form.windowState() == forms::WindowState::Minimized) {
        form.setWindowState(forms::WindowState::Normal);
        return;
    }
    const bool fresh = !form.isLoaded();
    if (host)
        form.ShowAsMdiChild(*host);
    else
        form.Show();
    // Showing can run handlers that unload the form, hence the second check.
    if (!fresh || !form.isLoaded()) return;
    form.setClientSize(view.Width() + 10, view.Height() + 10);
    if (links.restorePlacement) links.restorePlacement(form);
    // Lets pending layout events run before the view port is measured.
    forms::DoEvents();
    viewPort.SetUpViewPort();
    // Opened with its project at start, before the main window shows.
    formhelpers::PlaceAgainWhenAreaShows(form, [&form, &viewPort, restore = links.restorePlacement] {
        // This can run later, when the form may be unloaded. The restore function is copied, but
        // form and view port are references and must still exist.
        if (!form.isLoaded()) return;
        if (restore) restore(form);
        viewPort.SetUpViewPort();
    });
}

}  // namespace quella
