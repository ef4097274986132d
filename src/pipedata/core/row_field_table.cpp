/*
 * Holds one constant row per row box and answers lookups by the box's position, so code that fills
 * a row can get a column's limits entry without its own switch. FillRowView, for example, reads
 * the limits entry to choose how many decimals a converted value shows, and keeps the plain
 * picture where the entry is empty. Whether a box belongs to a node is decided by a separate
 * switch, not by the table, so a new box has to be considered in both places.
 */
#include "pipedata/core/row_field_table.h"

#include <array>

namespace quella::pipedata {

namespace {

using K = RowFieldKind;
using N = NumberField;
using B = RowBox;
// Rows are filled by position: the last three values are leaveMax, leaveMin and leaveMask.
// BElevation thus has 9999.9, -3276.5 and "##0.0", while {} leaves a limit unset or the mask
// empty.
constexpr auto Text = HelpWindowKind::Text;
constexpr auto List = HelpWindowKind::List;

// In the order of RowBox. The leaving limits of the elevation, area and flow
// lie above their entry maximums; a length or non-standard length is held to
// its own maximum.
const std::array<RowFieldInfo, RowBoxCount> kTable = {{
    {B::BNodeNumber, K::NodeNumber, N::NodeNumberBegin, "EEPipeDataNode", Text, {}, {}, {}},
    {B::ENodeNumber, K::NodeNumber, N::NodeNumberEnd, "EEPipeDataNode", Text, {}, {}, {}},
    {B::KFactBNode, K::KFactor, N::KFactorBegin, "EEPipeDataKFactorB", List, {}, {}, {}},
    {B::KFactENode, K::KFactor, N::KFactorEnd, "EEPipeDataKFactorE", List, {}, {}, {}},
    {B::BElevation, K::NodeValue, N::ElevationBegin, "EEPipeDataSprinklerElevation", Text, 9999.9, -3276.5, "##0.0"},
    {B::EElevation, K::NodeValue, N::ElevationEnd, "EEPipeDataSprinklerElevation", Text, 9999.9, -3276.5, "##0.0"},
    {B::BPressEstimate, K::NodeValue, N::PressureEstimateBegin, "EEPipeDataPressureEstimate", Text, {}, {}, {}},
    {B::EPressEstimate, K::NodeValue, N::PressureEstimateEnd, "EEPipeDataPressureEstimate", Text, {}, {}, {}},
    {B::BSprinklerArea, K::NodeValue, N::SprinklerAreaBegin, "EEPipeDataSprinklerArea", Text, 3999.9, {}, "##0.0"},
    {B::ESprinklerArea, K::NodeValue, N::SprinklerAreaEnd, "EEPipeDataSprinklerArea", Text, 3999.9, {}, "##0.0"},
    {B::BSprinklerGroup, K::AreaGroup, {}, "EEPipeDataSprinklerGroup", Text, {}, {}, {}},
    {B::ESprinklerGroup, K::AreaGroup, {}, "EEPipeDataSprinklerGroup", Text, {}, {}, {}},
    {B::BNonSprinklerFlow,
     K::NodeValue,
     N::NonSprinklerFlowBegin,
     "EEPipeDataNonSprinklerFlow",
     Text,
     3999.9,
     {},
     "##0.0"},
    {B::ENonSprinklerFlow,
     K::NodeValue,
     N::NonSprinklerFlowEnd,
     "EEPipeDataNonSprinklerFlow",
     Text,
     3999.9,
     {},
     "##0.0"},
    {B::PipeMaterial, K::Material, N::MaterialNumber, "EEPipeDataPipeMaterial", List, {}, {}, {}},
    {B::MeterLoss, K::DeviceLoss, N::MeterLoss, "EEPipeDataMeterLoss", Text, {}, {}, {}},
    {B::PipeDiameter, K::Diameter, N::Diameter, "EEPipeDataPipeDiameter", List, {}, {}, {}},
    {B::PipeLength, K::Length, N::Length, "EEPipeDataPipeLength", Text, 9999.99, {}, "###0.0#"},
    {B::StandardFittings, K::StandardFittings, {}, "EEPipeDataStandardFitting", List, {}, {}, {}},
    {B::NonStandardFitLength,
     K::NodeValue,
     N::NonStandardFittingLength,
     "EEPipeDataNonStandardFitting",
     List,
     999.9,
     {},
     "##0.0"},
    {B::EquivLength, K::NodeValue, {}, "EEPipeDataEquivLength", Text, {}, {}, {}},
    {B::PipeType, K::PipeType, N::PipeTypeGroup, "EEPipeDataPipeType", Text, {}, {}, {}},
}};

}  // namespace

// The row's own box member is not compared, so a row out of order would hand out another column's
// limits. BElevation, fifth in the order, reads index 4. The reference points into the constant
// table and needs no copy. FillRowView dereferences the limits of KFactBNode untested, so that row
// must keep its entry.
const RowFieldInfo& FieldInfo(RowBox box) { return kTable[static_cast<std::size_t>(Idx(box))]; }

// The kind cannot replace this list: NonStandardFitLength and EquivLength are NodeValue too, yet
// belong to the pipe.
bool IsNodeDataBox(RowBox box)
{
    switch (box) {
    case B::KFactBNode:
    case B::KFactENode:
    case B::BElevation:
    case B::EElevation:
    case B::BPressEstimate:
    case B::EPressEstimate:
    case B::BSprinklerArea:
    case B::ESprinklerArea:
    case B::BSprinklerGroup:
    case B::ESprinklerGroup:
    case B::BNonSprinklerFlow:
    case B::ENonSprinklerFlow: return true;
    // The node numbers also end here, as does a newly added box until it is listed above.
    default: return false;
    }
}

}  // namespace quella::pipedata
