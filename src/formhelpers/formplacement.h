#pragma once
// Form placement: saving a form's position and size in twips in a settings
// section and restoring it inside the work area; centring on the screen or over
// another window; owned windows; keeping a form on the screen. This is the
// program's own build: every normal-state form larger than the work area is
// shrunk to it. Windows are passed as forms, not as window handles (nullptr
// for none).

#include <functional>
#include <string>

#include "formhelpers/placement_math.h"
#include "formhelpers/profile_settings.h"

namespace quella::forms {
class Form;
class Screen;
}  // namespace quella::forms

namespace quella::formhelpers {

class FormPlacement {
public:
    FormPlacement(ProfileSettings& settings, forms::Screen& screen, std::string decimalChar = ".")
        : settings_(settings), screen_(screen), dec_(std::move(decimalChar))
    {}

    double ScreenWorkAreaWidth() const;
    double ScreenWorkAreaHeight() const;

    // Section: the reference name, or the form's name when it is empty. Keys
    // Left, Top (relative to the reference form), Width, Height only in normal
    // state; WindowState always.
    void SavePosition(forms::Form& form, const std::string& iniPath, forms::Form* reference = nullptr,
                      const std::string& referenceName = {});
    void RestorePosition(forms::Form& form, const std::string& iniPath, forms::Form* reference = nullptr,
                         const std::string& referenceName = {}, forms::Form* owner = nullptr);
    void KeepFormOnScreen(forms::Form& form);
    void CenterFormOverWindow(forms::Form& form, forms::Form* window, bool makeOwner);
    // The first showing restores the saved placement (positionRestored is the caller's flag).
    void ShowFormOwned(forms::Form& form, forms::Form* owner, forms::Form*& ownerOut, bool& positionRestored,
                       const std::string& iniPath);
    void CenterFormOnScreen(forms::Form& form);

private:
    std::optional<double> readNumber(const std::string& file, const std::string& section, const std::string& key);
    ProfileSettings& settings_;
    forms::Screen& screen_;
    std::string dec_;
};

// Centring as the windows use it: on the screen for a top-level form, in the
// main window's inner area for an MDI child.
void CenterForm(forms::Form& form, forms::Screen& screen);
// Over the other form (over the main window when that is an MDI child), kept on
// the screen; without another form, or for an MDI child, as CenterForm.
void CenterFormOverOwner(forms::Form& form, forms::Form* other, forms::Screen& screen);
// An MDI child given its outer size (twips), narrowed to the main window's area
// where it is wider, and moved to lie wholly inside it where it fits there (a
// taller one stands at the area's top); a top-level form only takes the size.
void SizeMdiChildInside(forms::Form& form, double width, double height);
// Runs `place` again once the main window's area that holds the MDI child
// first shows, when it is not shown yet: a window opened while the main window
// is still hidden at start is placed against an area that has no size of its
// own. Nothing for a shown area or a top-level form.
void PlaceAgainWhenAreaShows(forms::Form& form, std::function<void()> place);

}  // namespace quella::formhelpers
