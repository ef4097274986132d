/*
 * Moves the open data windows between US and SI units. Apply first has each window commit its
 * boxes, then sets and saves the new unit system, and only then runs ConvertWindow on them in list
 * order, since those steps read the system from the shared program state. An exception from one
 * window is recorded without stopping the rest. The free functions convert a window's selectors
 * and a field's allowed range and decimals.
 */
#include "services/unit_switch.h"
#include "services/control_walk.h"

#include <exception>

#include "platform/forms/control.h"
#include "units/ui/dimso.h"

namespace quella {

void ConvertFormUnitSelectors(forms::Container& window, int group)
{
    // The cast gives null for any control that is not a units selector, so those are passed over.
    for (forms::Control* c : EveryControl(window))
        if (auto* sel = dynamic_cast<Dimso*>(c)) sel->ConvertGroup(group);
}

void ConvertFieldRangeToDisplayUnits(const Dimso& selector, const std::string& baseUnit, const FieldAttribute& source,
                                     FieldAttribute& target)
{
    target.Max = static_cast<float>(selector.ConvertFrom(baseUnit, source.Max));
    target.Min = static_cast<float>(selector.ConvertFrom(baseUnit, source.Min));
    // Copied unscaled: a coarser unit gets no extra places here, the Widen functions add them to
    // the shown range.
    target.Decimals = source.Decimals;
}

void WidenShownDecimals(const Dimso& selector, const std::string& baseUnit, FieldAttribute& shown)
{
    // Subtracting the converted zero removes any offset between the units and leaves the pure
    // scale; for feet shown in metres that is 0.3048 - 0 = 0.3048.
    const double perBaseUnit = selector.ConvertFrom(baseUnit, 1.0) - selector.ConvertFrom(baseUnit, 0.0);
    shown.Decimals = DecimalsHoldingBasePrecision(shown.Decimals, perBaseUnit);
}

void WidenWholeNumberDecimals(const Dimso& selector, const std::string& baseUnit, FieldAttribute& shown)
{
    if (shown.Decimals == 0) WidenShownDecimals(selector, baseUnit, shown);
}

void UnitSystemSwitch::ToPeriod(UnitSwitchWindow& w)
{
    // Held while the boxes are rewritten, so that the change handlers can tell this from the
    // user's typing.
    ScopedFlag programmatic(flags_.ProgrammaticChange);
    if (w.UnitKind() == UnitWindowKind::PipeData) {
        for (int row = 1; row <= w.DisplayRows(); ++row) w.DecimalCharToPeriod(row);
    } else {
        w.DecimalCharToPeriod(0);
    }
}

void UnitSystemSwitch::FromPeriod(UnitSwitchWindow& w)
{
    ScopedFlag programmatic(flags_.ProgrammaticChange);
    if (w.UnitKind() == UnitWindowKind::PipeData) {
        for (int row = 1; row <= w.DisplayRows(); ++row) w.DecimalCharFromPeriod(row);
    } else {
        w.DecimalCharFromPeriod(0);
    }
}

void UnitSystemSwitch::ConvertWindow(UnitSwitchWindow& w)
{
    // Already the new system: Apply sets it before the first window is converted.
    const int system = state_.UnitSystem;
    switch (w.UnitKind()) {
    case UnitWindowKind::PipeData:
        ToPeriod(w);
        // Through US first: the window's own switch then converts from a known system.
        w.ConvertSelectors(0);
        FromPeriod(w);
        w.PostCommand("Switch Unit Setting Globally");
        // The refill writes the boxes anew, so the decimal character is put back a second time
        // after it.
        w.Refill();
        FromPeriod(w);
        w.GetTreeAndGridToSignifDigits();
        break;
    case UnitWindowKind::Calculation:
        // Going to SI, the conversion starts from the full stored values, not from the rounded
        // ones on display.
        if (system == 1) w.PutToFullSignifDigits();
        flags_.UnitsRefreshing = -1;
        ToPeriod(w);
        w.ConvertSelectors(system);
        FromPeriod(w);
        w.GetToSignifDigits();
        w.PostCommand("Updatlabel");
        break;
    case UnitWindowKind::ProjectData:
        if (system == 1) w.PutToFullSignifDigits();
        flags_.UnitsRefreshing = -1;
        ToPeriod(w);
        w.ConvertSelectors(system);
        FromPeriod(w);
        w.PostCommand("Get Minimum Desired Density");
        // Going back to US, the stored values replace the converted ones before rounding, so no
        // conversion error shows.
        if (system == 0) w.PutToFullSignifDigits();
        w.GetToSignifDigits();
        break;
    case UnitWindowKind::PipeLibrary:
        w.PostCommand("Renew Diameter List");
        w.ConvertSelectors(system);
        break;
    case UnitWindowKind::FirePump:
    case UnitWindowKind::AddFitCalc:
    case UnitWindowKind::KFactCalc:
    case UnitWindowKind::BranchLineCalc: w.ConvertSelectors(system); break;
    case UnitWindowKind::NodalEditor: {
        w.ConvertSelectors(system);
        ScopedFlag programmatic(flags_.ProgrammaticChange);
        w.Refill();
        break;
    }
    case UnitWindowKind::Preview:
    case UnitWindowKind::ReportOptions: {
        // Read before the report is composed anew, so the same page can be shown again afterwards.
        const int page = w.PreviewPage();
        w.ComposeReport();
        w.ShowPreviewPage(page);
        break;
    }
    }
}

std::vector<UnitSystemSwitch::Failure> UnitSystemSwitch::Apply(bool changed, bool si,
                                                               const std::vector<UnitSwitchWindow*>& windows)
{
    std::vector<Failure> failures;
    if (changed) {
        ScopedFlag refreshing(flags_.UnitsRefreshing);
        ScopedFlag inProgress(flags_.UnitSwitchInProgress);
        // What the user typed is read in the units it was typed in, before the
        // boxes are converted, so nothing drifts through a round trip.
        for (UnitSwitchWindow* w : windows) {
            try {
                // A window that fails here is still converted below, so it can appear twice in the
                // failures.
                w->Commit();
            } catch (const std::exception& e) {
                failures.push_back({w->UnitKind(), e.what()});
            }
        }
        state_.UnitSystem = si ? 1 : 0;
        settings_.MyWriteAppProfileBoolean("Units", "Metric", si);

        // Each is set before the window's conversion is tried, so a window that fails still counts
        // as open and keeps its unit names.
        bool pipeDataOpen = false, calculationOpen = false, projectDataOpen = false;
        for (UnitSwitchWindow* w : windows) {
            switch (w->UnitKind()) {
            case UnitWindowKind::PipeData: pipeDataOpen = true; break;
            case UnitWindowKind::Calculation: calculationOpen = true; break;
            case UnitWindowKind::ProjectData: projectDataOpen = true; break;
            default: break;
            }
            try {
                ConvertWindow(*w);
            } catch (const std::exception& e) {
                failures.push_back({w->UnitKind(), e.what()});
            }
        }
        // Closed windows open next time in the units of the new system.
        if (!projectDataOpen)
            for (auto& n : project_.ProjectDataUnitNames) n.clear();
        if (!pipeDataOpen)
            for (auto& n : project_.PipeRowUnitNames) n.clear();
        if (!calculationOpen)
            for (auto& n : project_.CalculationUnitNames) n.clear();
    }
    // Also reached when nothing changed; by now the scoped flags above have ended, so 0 is the
    // final value.
    flags_.UnitsRefreshing = 0;
    flags_.UnitSwitchInProgress = 0;
    return failures;
}

}  // namespace quella
