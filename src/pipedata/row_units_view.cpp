/*
 * Listens to the unit selector of each column and, when one reports a new unit, carries it to the
 * window's unit table, then to the project, then to the drawn rows and hint panels. The table is
 * set first because RangeHint converts with the units it holds. Limits stay in base units and are
 * converted on a copy each time a hint is built, so a change of unit never alters them.
 */
#include "pipedata/row_units_view.h"

#include "pipedata/pipedata_window.h"
#include "project/fieldattributes.h"
#include "services/unit_switch.h"
#include "units/ui/dimso.h"

#include <optional>

namespace quella::pipedata {

namespace {

// A box not listed has no limits entry; the nullopt makes RangeHint return an empty text.
std::optional<NumberField> LimitsOfBox(RowBox box)
{
    switch (box) {
    case RowBox::KFactBNode: return NumberField::KFactorBegin;
    case RowBox::KFactENode: return NumberField::KFactorEnd;
    case RowBox::BElevation: return NumberField::ElevationBegin;
    case RowBox::EElevation: return NumberField::ElevationEnd;
    case RowBox::BPressEstimate: return NumberField::PressureEstimateBegin;
    case RowBox::EPressEstimate: return NumberField::PressureEstimateEnd;
    case RowBox::BSprinklerArea: return NumberField::SprinklerAreaBegin;
    case RowBox::ESprinklerArea: return NumberField::SprinklerAreaEnd;
    case RowBox::BNonSprinklerFlow: return NumberField::NonSprinklerFlowBegin;
    case RowBox::ENonSprinklerFlow: return NumberField::NonSprinklerFlowEnd;
    case RowBox::MeterLoss: return NumberField::MeterLoss;
    case RowBox::PipeDiameter: return NumberField::Diameter;
    case RowBox::PipeLength: return NumberField::Length;
    case RowBox::NonStandardFitLength: return NumberField::NonStandardFittingLength;
    default: return std::nullopt;
    }
}

}  // namespace

RowUnitsView::RowUnitsView(PipeDataWindow& window) : window_(window)
{
    // The handler captures this, so the view must stay at its address while a selector can still
    // fire. A column without a selector is skipped.
    for (int i = 0; i < UnitColumnCount; ++i) {
        const auto c = static_cast<UnitColumn>(i);
        if (Dimso* d = window_.ColumnSelector(c))
            d->AfterChange += [this, c](const std::string&, bool) { AfterChange(c); };
    }
}

std::string RowUnitsView::RangeHint(RowBox box) const
{
    const auto field = LimitsOfBox(box);
    UnitColumn c;
    // Until UnitColumnOfBox succeeds c has no value, so both lookups must pass before anything is
    // converted.
    if (!field || !UnitColumnOfBox(box, c)) return {};
    FieldAttribute a = window_.fieldAttributes()[*field];
    a.Min = static_cast<float>(window_.Units().FromBase(c, a.Min));
    a.Max = static_cast<float>(window_.Units().FromBase(c, a.Max));
    // The decimals the box keeps in this unit, as its focus hint shows them.
    a.Decimals = DecimalsHoldingBasePrecision(a.Decimals, window_.Units().FromBase(c, 1.0));
    // Must follow the change of Decimals, since the K-factor maximum is worked out for the
    // decimals shown.
    if (c == UnitColumn::KFactor) a.Max = static_cast<float>(KFactorAsShown(window_.Units(), a.Max, a.Decimals, a.Max));
    return NumericRangeHint(a, window_.state().DecimalChar);
}

void RowUnitsView::AfterChange(UnitColumn c)
{
    // Set while selectors are being refreshed; such a change must not reach the unit table or the
    // project.
    if (window_.SelectorsRefreshing) return;
    Dimso* selector = window_.ColumnSelector(c);
    if (!selector) return;
    const std::string unit = selector->DimsoUnits();
    // A false result ends it here: nothing is remembered or redrawn.
    if (!window_.Units().SetShown(c, unit)) return;
    PipeRowUnits::Remember(window_.project(), c, unit);
    // The unit is remembered even for a window that is not open; only the drawing and the hints
    // need an open one.
    if (!window_.IsOpen()) return;
    window_.RedrawColumn(c);
    // The hints of a focused box of this column follow its new unit.
    RowBox box;
    int row = 0;
    UnitColumn focusedColumn;
    // The order matters: RowBoxOf fills box before UnitColumnOfBox reads it.
    if (!window_.RowBoxOf(window_.form().ActiveControl(), box, row) || !UnitColumnOfBox(box, focusedColumn) ||
        focusedColumn != c)
        return;
    if (const auto& panel = window_.links().setPanelText) {
        const std::string range = RangeHint(box);
        // Without a range panel 2 keeps its text, while panel 3 still gets the new unit.
        if (!range.empty()) panel(2, range);
        panel(3, "Units: " + unit);
    }
}

}  // namespace quella::pipedata
