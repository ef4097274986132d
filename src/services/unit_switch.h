#pragma once
// The unit system switch. Every value is stored in US units; the windows show
// US or SI. The OK command of "Select Data Units" stores the choice in [Units]
// Metric and converts every open data window, each by the steps of its kind,
// through the interface below that each data window implements.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/fieldattributes.h"
#include "project/records.h"
#include "project/scoped_flag.h"
#include "settings/ini_file_handler.h"

namespace quella::forms {
class Container;
}

namespace quella {

class Dimso;

// The guard flags the data windows' change and selector handlers look at
// (-1 while set). Program-wide: the program owns one and passes it by reference.
struct UnitSwitchFlags {
    std::int16_t UnitsRefreshing = 0;
    std::int16_t UnitSwitchInProgress = 0;
    std::int16_t ProgrammaticChange = 0;
};

// The kinds of window the switch treats differently.
enum class UnitWindowKind {
    PipeData,  // Enter/Edit Pipe Data
    Calculation,
    ProjectData,  // General Project Data
    PipeLibrary,
    FirePump,
    AddFitCalc,
    KFactCalc,
    BranchLineCalc,
    NodalEditor,
    Preview,
    ReportOptions,
};

// What the switch asks of a data window. The steps mirror the window's own
// public methods and command words.
class UnitSwitchWindow {
public:
    virtual ~UnitSwitchWindow() = default;
    virtual UnitWindowKind UnitKind() const = 0;

    // Stores what the boxes show into the project records, read in the unit
    // system the window shows now (before the switch changes it).
    virtual void Commit() = 0;
    // Every units selector of the window to the group (0 US, 1 SI), with the
    // numbers attached to them.
    virtual void ConvertSelectors(int group) = 0;
    // Shows the records again in the units now shown; the pipe data window
    // refills the page and pipe it showed.
    virtual void Refill() = 0;

    // The decimal character of the numeric boxes to "." (so the selectors can
    // read them) and back. The pipe data window does it row by row (1-based);
    // other windows get row 0.
    virtual void DecimalCharToPeriod(int row) { (void)row; }
    virtual void DecimalCharFromPeriod(int row) { (void)row; }
    // A command word to the window's mailbox.
    virtual void PostCommand(const std::string& word) { (void)word; }
    // The stored US values into the boxes with full precision, and back to display precision.
    virtual void PutToFullSignifDigits() {}
    virtual void GetToSignifDigits() {}
    // The pipe data window's tree and grid builders.
    virtual void GetTreeAndGridToSignifDigits() {}
    // The pipe data window's display rows.
    virtual int DisplayRows() const { return 0; }
    // The report windows: the page shown, composing the report anew, showing a page.
    virtual int PreviewPage() const { return 0; }
    virtual void ComposeReport() {}
    virtual void ShowPreviewPage(int page) { (void)page; }
    // The focus back into the window once the switch is over; errors are the
    // window's to ignore.
    virtual void TakeFocusAfterUnitSwitch() {}
};

// Every units selector of the window, in control order, to the group.
void ConvertFormUnitSelectors(forms::Container& window, int group);

// The field's allowed range in the unit its selector shows. `baseUnit` is the
// unit the source range is stored in ("psi", "inch").
void ConvertFieldRangeToDisplayUnits(const Dimso& selector, const std::string& baseUnit, const FieldAttribute& source,
                                     FieldAttribute& target);
// A whole-number range shown in a coarser unit takes the decimals that unit
// needs to hold a whole base unit (1500 ft² is 139.35 m²), for a record that
// keeps the fraction: a decimal separator refused there would run the digits
// on into another number.
void WidenWholeNumberDecimals(const Dimso& selector, const std::string& baseUnit, FieldAttribute& shown);
// A range shown in a coarser unit takes the decimals that unit needs to hold
// the field's own last decimal (a tenth of a foot is hundredths of a metre):
// a key refused there would drop what the user typed.
void WidenShownDecimals(const Dimso& selector, const std::string& baseUnit, FieldAttribute& shown);

// The OK command's work, without the dialog.
class UnitSystemSwitch {
public:
    UnitSystemSwitch(ProfileAccessorBase& settings, ProgramState& state, Project& project, UnitSwitchFlags& flags)
        : settings_(settings), state_(state), project_(project), flags_(flags)
    {}

    // A window whose steps failed, with the reason.
    struct Failure {
        UnitWindowKind kind;
        std::string what;
    };

    // `changed`: the user clicked an option. `si`: SI is selected. `windows`: the
    // open data windows in the order they were loaded. Returns the windows that
    // failed; the others are converted all the same, and every guard flag is
    // back to 0 however a window's steps end.
    std::vector<Failure> Apply(bool changed, bool si, const std::vector<UnitSwitchWindow*>& windows);

private:
    void ConvertWindow(UnitSwitchWindow& w);
    void ToPeriod(UnitSwitchWindow& w);
    void FromPeriod(UnitSwitchWindow& w);

    ProfileAccessorBase& settings_;
    ProgramState& state_;
    Project& project_;
    UnitSwitchFlags& flags_;
};

}  // namespace quella
