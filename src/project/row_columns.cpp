/*
 * Maps a row box to what the page needs to know of it: its control names, its node side and its
 * units selector. The names come from the same macro list as the enum, so a RowBox value indexes
 * its own name. The functions are plain lookups that keep no state.
 */
#include "project/row_columns.h"

#include <array>

namespace quella::pipedata {

namespace {
#define QUELLA_ROW_BOX_NAME(name) "txt" #name,
constexpr std::array<std::string_view, RowBoxCount> kNames = {QUELLA_ROW_BOXES(QUELLA_ROW_BOX_NAME)};
#undef QUELLA_ROW_BOX_NAME
}  // namespace

std::string_view BoxName(RowBox b) { return kNames[static_cast<std::size_t>(b)]; }

// The leading "txt" gives way to "cmd", so "txtPipeType" becomes "cmdPipeType".
std::string PickerName(RowBox b) { return "cmd" + std::string(BoxName(b).substr(3)); }

bool BoxOfName(std::string_view name, RowBox& out)
{
    // The match is exact, case included, and out stays untouched when nothing matches.
    for (int i = 0; i < RowBoxCount; ++i)
        if (kNames[static_cast<std::size_t>(i)] == name) {
            out = static_cast<RowBox>(i);
            return true;
        }
    return false;
}

int NodeSideOfBox(RowBox b)
{
    switch (b) {
    case RowBox::BNodeNumber:
    case RowBox::KFactBNode:
    case RowBox::BElevation:
    case RowBox::BPressEstimate:
    case RowBox::BSprinklerArea:
    case RowBox::BSprinklerGroup:
    case RowBox::BNonSprinklerFlow:
    case RowBox::PipeMaterial:
    case RowBox::PipeDiameter:
    case RowBox::StandardFittings: return 1;
    case RowBox::EquivLength: return 0;
    // Boxes not named above count as the end line, MeterLoss, PipeLength and PipeType among them;
    // a new box lands here unless it is listed.
    default: return 2;
    }
}

// Both ends of a quantity share one column, and out is written only when the answer is true.
bool UnitColumnOfBox(RowBox b, UnitColumn& out)
{
    switch (b) {
    case RowBox::PipeDiameter: out = UnitColumn::Diameter; return true;
    case RowBox::PipeLength: out = UnitColumn::Length; return true;
    case RowBox::BElevation:
    case RowBox::EElevation: out = UnitColumn::Elevation; return true;
    case RowBox::NonStandardFitLength: out = UnitColumn::NonStdFitLength; return true;
    case RowBox::BSprinklerArea:
    case RowBox::ESprinklerArea: out = UnitColumn::SprinklerArea; return true;
    case RowBox::BNonSprinklerFlow:
    case RowBox::ENonSprinklerFlow: out = UnitColumn::NonSprinklerFlow; return true;
    case RowBox::EquivLength: out = UnitColumn::EquivLength; return true;
    case RowBox::KFactBNode:
    case RowBox::KFactENode: out = UnitColumn::KFactor; return true;
    case RowBox::MeterLoss: out = UnitColumn::MeterLoss; return true;
    case RowBox::BPressEstimate:
    case RowBox::EPressEstimate: out = UnitColumn::PressEstimate; return true;
    default: return false;
    }
}

}  // namespace quella::pipedata
