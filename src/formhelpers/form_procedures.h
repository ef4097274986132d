#pragma once
// The placement procedures that work on a window handle rather than a form
// of the caller's own: making a window topmost, centring over a window or in
// the screen area, keeping a form inside the screen, and finding a window of
// the program family by its caption. Window handles are forms here (nullptr
// for none).
//
// Two builds: the update manager's uses the whole screen and counts the main
// window as resizable whatever its border; the main program's uses the work
// area and goes by the border alone.

#include <string>

#include "formhelpers/placement_math.h"

namespace quella::forms {
class Form;
class Screen;
}  // namespace quella::forms

namespace quella::formhelpers {

enum class PlacementBuild { UpdateManager, MainProgram };

class FormHandlerProcedures {
public:
    FormHandlerProcedures(forms::Screen& screen, PlacementBuild build) : screen_(screen), build_(build) {}

    // In front of every other window, without moving or sizing it.
    void MakeWindowTopmost(forms::Form* window);
    void CenterFormInScreenArea(forms::Form& form);
    // Over the window's rectangle on the screen (in the screen area without a
    // window), optionally owned by it, then kept inside the screen.
    void CenterFormOverWindowHandle(forms::Form& form, forms::Form* window, bool makeOwner);
    void KeepFormInsideScreen(forms::Form& form);
    bool IsResizableForm(const forms::Form& form) const;
    double ScreenAreaWidth() const;
    double ScreenAreaHeight() const;

    // Among the loaded top-level forms (start nullptr) or the windows inside
    // the start form (an MDI main window's children): the first whose caption
    // and window class match the patterns.
    forms::Form* FindWindowByCaptionAndClass(forms::Form* start, const std::string& captionPattern,
                                             const std::string& classPattern) const;
    // A top-level window of the program family whose caption is, ends with or
    // begins with the text; nullptr when none.
    forms::Form* FindProgramWindowByCaption(const std::string& caption) const;

private:
    forms::Screen& screen_;
    PlacementBuild build_;
};

// A form's window class as the lookup sees it: the main window's kind or a form's.
std::string WindowClassOf(const forms::Form& form);

}  // namespace quella::formhelpers
