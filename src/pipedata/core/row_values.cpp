/*
 * Computes what the rows show beyond their typed text: fitting lengths, solved pressures,
 * calculated diameters and the destination of a value picked in a help list. The lookups compare
 * nodes through NodeKey, never by raw text, and walk tables whose first record is at index 1.
 * ResultDiameterForRow builds on PipeOfRowPair, while the other functions stand alone. Unit
 * conversions come in as functions, and an empty one leaves the value in inch or psi.
 */
#include "pipedata/core/row_values.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "project/fittings.h"
#include "project/nodekey.h"
#include "project/numbers.h"

namespace quella::pipedata {

double FittingLength(const PipeLibrary& library, std::string_view materialText, double diameterInch,
                     std::string_view fittingsText)
{
    const double material = TextToDouble(Trim(materialText));
    const std::string text = Trim(fittingsText);
    // The range is tested before rounding, so 0.6 is refused although it would round to 1, and
    // 50.4 although it would round to 50. Only then is the rounded number used for the library
    // search.
    if (material < 1 || material > PipeLibraryMaterials || diameterInch == 0 || text.empty()) return 0;
    const PipeDiameterEntry* entry =
        FindLibraryDiameter(library, static_cast<int>(RoundHalfEven(material)), static_cast<float>(diameterInch));
    return entry ? FittingsTextEquivalentLength(text, *entry) : 0;
}

double DiameterForLibraryMatch(double inch)
{
    // Written as a negated test so that NaN, which fails both comparisons, also gives 0.
    // FittingLength in turn answers 0 for a diameter of 0.
    if (!(std::fabs(inch) > 1e-15 && std::fabs(inch) < 1e10)) return 0;
    // Formatting and reading back does the rounding: 52.5 mm is 2.0669 inch and becomes 2.07. The
    // period is fixed on both sides, so the locale has no part in it.
    return TextToDouble(FormatNumber(inch, "0.00", "."), ".");
}

std::optional<double> SolvedPressureOfNode(const Project& project, std::string_view nodeText)
{
    const std::string key = NodeKey(nodeText);
    // An empty key would otherwise be compared with the table; a blank row end has no pressure.
    if (key.empty()) return std::nullopt;
    // Index 0 is skipped, so the last index is the size less one. Taking the smaller of the two
    // keeps the loop inside the table when NodeCount is larger, and an empty table gives -1 and no
    // pass at all.
    const int count = std::min<int>(project.NodeCount, static_cast<int>(project.NodeTable.size()) - 1);
    for (int j = 1; j <= count; ++j) {
        const NodeRecord& node = project.NodeTable[j];
        const int number = node.NodeNumber == InflowNodeNumber ? project.RealFirstInflowNodeNumber : node.NodeNumber;
        if (NodeKey(std::to_string(number)) == key) return node.Pressure;
    }
    return std::nullopt;
}

std::string ResultPressureText(double psi, const std::function<double(double)>& psiToShown,
                               std::string_view decimalChar)
{
    return FormatNumber(psiToShown ? psiToShown(psi) : psi, "##0.0#", decimalChar);
}

int PipeOfRowPair(const Project& project, std::string_view begNode, std::string_view endNode)
{
    const std::string b = NodeKey(begNode), e = NodeKey(endNode);
    if (b.empty() || e.empty()) return 0;
    // The same one-based bound as for the node table, here capped at MaxPipes.
    const int n = std::min<int>(MaxPipes, static_cast<int>(project.PipeDataRows.size()) - 1);
    for (int i = 1; i <= n; ++i) {
        const PipeDataRow& row = project.PipeDataRows[i];
        if (!IsUsedPipe(row)) continue;
        const std::string rb = NodeKey(row.BegNode), re = NodeKey(row.EndNode);
        // When several used pipes join the same two nodes, the one with the lowest index is
        // returned.
        if ((rb == b && re == e) || (rb == e && re == b)) return i;
    }
    return 0;
}

std::optional<ResultDiameter> ResultDiameterForRow(const Project& project, std::string_view begNode,
                                                   std::string_view endNode,
                                                   const std::function<double(double)>& inchToShown,
                                                   std::string_view decimalChar)
{
    const int pipe = PipeOfRowPair(project, begNode, endNode);
    if (pipe == 0) return std::nullopt;
    const PipeDataRow& row = project.PipeDataRows[pipe];
    // The record's diameter is in inch and is converted only for the text. The flag beside it
    // comes from DiameterGiven: 0 there marks a size that was not entered.
    const double inch = row.Diameter;
    return ResultDiameter{DoubleToText(inchToShown ? inchToShown(inch) : inch, decimalChar), row.DiameterGiven == 0};
}

namespace {

// After the target and box name the flags follow in the order white background, focus when
// enabled, one pump rule. The size must equal the number of entries: with a larger one the spare
// entries would have an empty key, which an empty search key would match. Box names keep their odd
// spellings because they name controls.
constexpr std::array<HelpValueRule, 28> HelpRules = {{
    {"EEPipeDataKFactorB", HelpTarget::RowBox, "txtKFactBNode"},
    {"EEPipeDataKFactorE", HelpTarget::RowBox, "txtKFactENode"},
    {"EEPipeDataNonStandardFitting", HelpTarget::RowBox, "txtNonStandardFitLength"},
    {"EEPipeDataPipeDiameter", HelpTarget::RowBox, "txtPipeDiameter", true},
    {"EEPipeDataStandardFitting", HelpTarget::RowBox, "txtStandardFittings", false, true},
    {"EEPipeDataPipeMaterial", HelpTarget::RowBox, "txtPipeMaterial", false, false, true},
    {"EEPipeDataGlobalPipeTypeGroup", HelpTarget::GlobalEditBox, "txtGlobalEditPipeTypeGroup"},
    {"EEPipeDataGlobalNodeAreaGroup", HelpTarget::GlobalEditBox, "txtGlobalEditAreaGroup"},
    {"GlobalCurrentElevation", HelpTarget::GlobalEditBox, "txtGlobalCurrentElevation"},
    {"GlobalCurrentKFactor", HelpTarget::GlobalEditBox, "txtGlobalCurrentKFactor"},
    {"GlobalNewKFactor", HelpTarget::GlobalEditBox, "txtGlobalNewKFactor"},
    {"GlobalCurrentSprkArea", HelpTarget::GlobalEditBox, "txtGlobalCurrentSprkArea"},
    {"GlobalCurrentMaterial", HelpTarget::GlobalEditBox, "txtGlobalCurrentMaterial"},
    {"GlobalNewMaterial", HelpTarget::GlobalEditBox, "txtGlobalNewMaterial"},
    {"GlobalCurrentDiameter", HelpTarget::GlobalEditBox, "txtGlobalCurrentDiameter"},
    {"GlobalCurrentLength", HelpTarget::GlobalEditBox, "txtGlobalCurrentLength"},
    {"GlobalCurrentStatus", HelpTarget::GlobalEditBox, "txtGlobalCurrentStatus"},
    {"GlobalNewStatus", HelpTarget::GlobalEditBox, "txtGlobalNewStatus"},
    {"EEPipeDataTreeCrossPipeMaterial", HelpTarget::BuilderBox, "txtCrossMaterila"},
    {"EEPipeDataTreeCrossPipeDiameter", HelpTarget::BuilderBox, "txtcrossdiameter"},
    {"EEPipeDataTreeBranchPipeMaterial", HelpTarget::BuilderBox, "txtTreeBranchMaterial"},
    {"EEPipeDataTreeBranchPipeDiameter", HelpTarget::BuilderBox, "txtTreebranchdiameter"},
    {"EEPipeDataTreeKFactor", HelpTarget::BuilderBox, "txtTreeKFactor"},
    {"EEPipeDataGridPerimeterPipeMaterial", HelpTarget::BuilderBox, "txtPerimeterMaterila"},
    {"EEPipeDataGridBranchPipeMaterial", HelpTarget::BuilderBox, "txtGridBranchMaterial"},
    {"EEPipeDataGridPerimeterPipeDiameter", HelpTarget::BuilderBox, "txtPerimeterDiameter"},
    {"EEPipeDataGridBranchPipeDiameter", HelpTarget::BuilderBox, "txtGridBranchDiameter"},
    {"EEPipeDataGridKFactor", HelpTarget::BuilderBox, "txtGridKFactor"},
}};

}  // namespace

// The pointer leads into a constant table that lasts as long as the program; the caller does not
// own it.
const HelpValueRule* FindHelpValueRule(std::string_view key)
{
    for (const HelpValueRule& rule : HelpRules)
        if (rule.key == key) return &rule;
    return nullptr;
}

}  // namespace quella::pipedata
