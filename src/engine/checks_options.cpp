// The calculation options, as the calculation window stored them, and the
// question whether pipes without a diameter are to be sized.
#include "engine/engine.h"
#include "engine/tables_internal.h"
#include "project/numbers.h"

#include <cmath>

namespace quella {

int Engine::CheckCalculationOptions()
{
    Project& pj = project_;
    const CalculationRecord& cd = pj.CalculationData;
    const int rows = RowLimit(pj);
    auto complete = [&](int i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        return !Trim(c.BegNode).empty() && !Trim(c.EndNode).empty();
    };
    auto inputError = [&](const std::string& text) { Say(text, MessageIcon::Information, "Input Data Error"); };
    using O = CalculationOption;
    auto onTab = [&](const std::string& text, int tab, CalculationOption option) {
        inputError(text);
        links_.calculation.ShowTab(tab);
        links_.calculation.FocusOption(option);
        return 1;
    };
    auto onPipeData = [&](const std::string& text, MessageIcon icon, const std::string& title) {
        Say(text, icon, title);
        links_.pipeData.SetFocus();
        return 1;
    };

    // The first inflow node as the rows mark it: the window shows it from the same marks.
    std::int16_t firstInflow = 0;
    for (int i = 1; i <= rows && firstInflow == 0; ++i) {
        if (!complete(i)) continue;
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (c.BegIsInflow == 1)
            firstInflow = NodeValue(c.BegNode);
        else if (c.EndIsInflow == 1)
            firstInflow = NodeValue(c.EndNode);
    }
    if (firstInflow == InflowNodeNumber) firstInflow = pj.RealFirstInflowNodeNumber;

    // 1. Pipes exist.
    bool anyPipe = false;
    for (int i = 1; i <= rows && !anyPipe; ++i) anyPipe = complete(i);
    if (!anyPipe)
        return onPipeData("There is not any pipe section specified in this project.", MessageIcon::Information,
                          "Input Data Error");
    // Node numbers the data windows allow: whole numbers from 1 to 9999. A read
    // file may hold others, which the later checks would misread (10000 stands
    // for the inflow node inside the tables, larger numbers do not fit them, and
    // the tables round a fraction while the pipe keeps it, so that pipe would
    // end on no node).
    for (int i = 1; i <= rows; ++i) {
        if (!complete(i)) continue;
        for (const std::string* text : {&pj.CalcPipeRows[i].BegNode, &pj.CalcPipeRows[i].EndNode}) {
            const double v = TextToDouble(*text);
            if (v != 0 && !(v >= 1 && v <= 9999 && v == std::floor(v)))
                return onPipeData("Pipe " + std::to_string(i) + " contains a node " + Trim(*text) +
                                      ", which is not allowed.  Nodes must be a number from 1 to 9999.",
                                  MessageIcon::None, EngineApplicationTitle);
        }
    }
    if (CheckFiniteInputs() == 1) return 1;
    // 2. A mode.
    const bool demand = cd.DemandMode == -1;
    const bool supply = cd.SupplyMode == -1 && !demand;
    if (!demand && !supply) return onTab("You must choose a calculation mode.", 0, O::Mode);
    // 3. An inflow node.
    if (firstInflow == 0 && cd.InflowNodes[1] == 0 && cd.InflowNodes[2] == 0)
        return onPipeData("You must specify an Inflow node to perform calculation.", MessageIcon::Information,
                          "Input Data Error");
    // 4. The mode's pressure. A Demand run needs a pressure or a density to aim at.
    if (demand) {
        if (cd.MinHMDPressure <= 0 && cd.MinDesiredDensity <= 0)
            return onTab(
                "You must specify Minimum Residual Pressure At HMD Sprinkler Node to perform Demand Mode "
                "calculation.",
                0, O::MinHMDPressure);
    } else {
        if (firstInflow != 0 && !(cd.InflowResidualPressure[0] > 0))
            return onTab("You must specify positive Residual Pressure for Inflow Node " + DoubleToText(firstInflow) +
                             " to perform Supply Mode calculation.",
                         0, O::InflowResidualPressure1);
        // The second and third inflow nodes need a pressure, of any sign; none is 0.
        for (std::size_t k = 1; k <= 2; ++k)
            if (cd.InflowNodes[k] != 0 && cd.InflowResidualPressure[k] == 0)
                return onTab("You must specify Residual Pressure for inflow node " + DoubleToText(cd.InflowNodes[k]), 0,
                             k == 1 ? O::InflowResidualPressure2 : O::InflowResidualPressure3);
    }
    // 5. An imbalance standard with its limit.
    const bool useMax = cd.UseMaxImbalance == -1;
    const bool useAverage = cd.UseAverageImbalance == -1;
    if (!useMax && !useAverage)
        return onTab("You must choose an imbalance standard. Maximum Nodal Pressure or Average Nodal Pressure.", 0,
                     O::ImbalanceStandard);
    if (useMax && cd.MaxNodePressureImbalance <= 0)
        return onTab("You should specify Maximum Nodal Pressure imbalance for the calculation.", 0,
                     O::MaximumImbalance);
    if (useAverage && cd.AverageNodePressureImbalance <= 0)
        return onTab("You should specify Average Nodal Pressure imbalance for the calculation.", 0,
                     O::AverageImbalance);
    // 6. Damping factors.
    if (cd.InitialDampingFactor == 0)
        return onTab("You should specify Initial Damping Factor.", 0, O::InitialDampingFactor);
    if (cd.MinimumDampingFactor == 0)
        return onTab("You should specify Minimum Damping Factor.", 0, O::MinimumDampingFactor);
    if (cd.InitialDampingFactor < cd.MinimumDampingFactor)
        return onTab("The minimum damping factor must be either equal to or less than the initial damping factor.", 0,
                     O::MinimumDampingFactor);

    // 7. The sizing question.
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (!complete(i) || c.DiameterGiven != 0 || c.Material >= MaterialMeter || c.Active != -1) continue;
        EngineMessage q;
        q.text =
            "There are some pipe sections for which you did not specify diameters for them. You can either ask "
            "program to size those pipe sections by clicking the Yes button here or you can specify the "
            "diameters for those pipe sections in the Enter/Edit Pipe Data screen by clicking the No button "
            "here. Do you want program to size those pipe sections?";
        q.title = "Input Data";
        q.icon = MessageIcon::Question;
        q.buttons = EngineButtons::YesNo;
        q.defaultAnswer = EngineAnswer::No;
        if (links_.messages.Show(q) == EngineAnswer::Yes) {
            state_.AutoSizeRequested = -1;
        } else {
            state_.AutoSizeRequested = 0;
            links_.pipeData.SetFocus();
            return 1;
        }
        break;
    }
    // 8. Sizing limits. The rows to be sized lose their diameters in the engine's
    // copy only; the pipe rows get new ones after a successful run.
    if (state_.AutoSizeRequested == -1) {
        if (cd.MaxAllowableWaterVelocity <= 0 && cd.MaxAllowableFrictionLoss <= 0)
            return onTab(
                "There are some pipe sections for which you asked the program to size the diameters.  You "
                "should specify Maximum Allowable Water Velocity and/or Maximum Allowable Fricitonal Loss "
                "Per 100' of Pipe to get reasonable pipe sizes.",
                1, O::SizingLimits);
        for (int i = 1; i <= rows; ++i)
            if (pj.CalcPipeRows[i].DiameterGiven == 0) pj.CalcPipeRows[i].Diameter = 0;
    }

    // 9. The inflow node has exactly one pipe section.
    const std::int16_t inflow = firstInflow;
    if (inflow == 0)
        return onPipeData("There is no inflow node specified.", MessageIcon::Exclamation, EngineApplicationTitle);
    int connected = 0;
    for (int i = 1; i <= rows; ++i) {
        if (!complete(i)) continue;
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        std::int16_t b = NodeValue(c.BegNode), e = NodeValue(c.EndNode);
        if (b == InflowNodeNumber) b = pj.RealFirstInflowNodeNumber;
        if (e == InflowNodeNumber) e = pj.RealFirstInflowNodeNumber;
        if (b == inflow || e == inflow) ++connected;
    }
    if (connected > 1)
        return onPipeData("Inflow node " + DoubleToText(inflow) + " should only have one pipe section connected to it.",
                          MessageIcon::Exclamation, EngineApplicationTitle);
    if (connected == 0)
        return onPipeData("Specify a valid inflow node.", MessageIcon::Exclamation, EngineApplicationTitle);
    return 0;
}

}  // namespace quella
