// Stand-ins of the network rules until they are built: nothing is shared,
// every node pair counts as unique, the fittings' length comes from the pipe
// library and the results are shown by refilling the rows; the sort is off.
#include "pipedata/network_rules.h"

#include "pipedata/core/row_values.h"
#include "pipedata/pipedata_window.h"
#include "project/fittings.h"
#include "project/numbers.h"

namespace quella::pipedata {

struct NetworkRules::State {
    bool takeNodeData = false;
};

NetworkRules::NetworkRules(PipeDataWindow& window) : window_(window), state_(std::make_unique<State>()) {}
NetworkRules::~NetworkRules() = default;

void NetworkRules::ShareNodeData(PipeDataRow&, int, int) {}

void NetworkRules::ShareNodeDataOfCurrentPipe() { state_->takeNodeData = false; }

void NetworkRules::SetTakeNodeDataFlag(bool take) { state_->takeNodeData = take; }

void NetworkRules::UpdateNodeDataFromNodalEditor(const std::string&) { window_.RefillPage(); }

bool NetworkRules::ValidateUniqueNodePair(int, forms::TextBox&) { return true; }

bool NetworkRules::SortAvailable() const { return false; }

void NetworkRules::SortPipesByNodeNumbers() {}

double NetworkRules::FittingLength(int row)
{
    // The row's material, diameter and fittings as it shows them.
    const std::string dc = window_.state().DecimalChar;
    const double inch = window_.Units().ToBase(
        UnitColumn::Diameter, TextToDouble(Trim(window_.Box(RowBox::PipeDiameter, row).Text()), dc));
    return pipedata::FittingLength(window_.pipeLibrary(), window_.Box(RowBox::PipeMaterial, row).Text(),
                                   window_.state().UnitSystem != 0 ? DiameterForLibraryMatch(inch) : inch,
                                   Trim(window_.Box(RowBox::StandardFittings, row).Text()));
}

void NetworkRules::ApplyHelpWindowValue() {}

void NetworkRules::ShowCalculatedPressures() { window_.RefillPage(); }

void NetworkRules::ShowAutoSizedDiameters() { window_.RefillPage(); }

}  // namespace quella::pipedata
