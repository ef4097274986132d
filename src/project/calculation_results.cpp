/*
 * Manages what a finished calculation leaves in a project: it clears the results, detects them,
 * and keeps the inputs they were computed from. KeepRunInputs stores the system data, the
 * calculation data and some figures counted from the pipe rows in Project::Run. TakeRunInputs
 * later puts the two records back, except for fields that keep their present values.
 * AsTheRunPrints chooses between restoring and clearing, so that results and inputs agree.
 * Clearing the results also drops the kept run.
 */
#include "project/calculation_results.h"

#include <algorithm>
#include <set>
#include <string>

#include "project/numbers.h"
#include "project/trim.h"

namespace quella {

void ClearSolutionFigures(CalculationRecord& cd)
{
    cd.UniquePipeSectionCount = 0;
    cd.FlowingSprinklers = 0;
    cd.MaxVelocity = 0;
    cd.MaxVelocityPipe = 0;
    cd.SprinklerFlow = 0;
    cd.NonSprinklerFlow = 0;
    cd.MatrixElementCount = 0;
    cd.HMDNode = 0;
    cd.HMDResidualPressure = 0;
    cd.HMDFlow = 0;
    cd.RequiredResidualPressure = 0;
    cd.DemandFlow = 0;
}

// Result rows are reset whole, but nodes, calculation pipes and the two data records lose only
// their result fields, so the input in them survives.
void ClearCalculationResults(Project& p)
{
    p.FinalImbalances = {};
    for (PipeResultRecord& r : p.PipeResults) r = PipeResultRecord{};
    for (NodeRecord& n : p.NodeTable) {
        n.Pressure = 0;
        n.HeadPressure = 0;
        n.SprinklerFlow = 0;
        n.FlowImbalance = 0;
        n.Density = 0;
        n.IsSprinkler = 0;
    }
    for (CalcPipeRecord& r : p.CalcPipes) {
        r.FlowRate = 0;
        r.Velocity = 0;
        r.FrictionLossPerFoot = 0;
        r.VelocityPressure = 0;
    }
    ClearSolutionFigures(p.CalculationData);
    // The demand point of the supply graph.
    p.SystemData.CalculatedFlowRate = 0;
    p.SystemData.CalculatedResidualPressure = 0;
    p.Run.reset();
}

bool HasCalculationResults(const Project& p)
{
    const CalculationRecord& cd = p.CalculationData;
    if (cd.UniquePipeSectionCount > 0 || cd.FlowingSprinklers != 0 || cd.SprinklerFlow != 0 || cd.DemandFlow != 0 ||
        cd.RequiredResidualPressure != 0 || p.SystemData.CalculatedFlowRate != 0 ||
        p.SystemData.CalculatedResidualPressure != 0)
        return true;
    // Index 0 is skipped, and the bound is held to the table size: a NodeCount of 3 checks nodes 1
    // to 3, a negative count checks none.
    const std::size_t nodes = std::min<std::size_t>(std::max<int>(p.NodeCount, 0) + 1, p.NodeTable.size());
    for (std::size_t i = 1; i < nodes; ++i)
        if (p.NodeTable[i].Pressure != 0 || p.NodeTable[i].SprinklerFlow != 0) return true;
    const std::size_t pipes = std::min<std::size_t>(std::max<int>(p.CalcPipeCount, 0) + 1, p.CalcPipes.size());
    for (std::size_t j = 1; j < pipes; ++j)
        if (p.CalcPipes[j].FlowRate != 0) return true;
    return false;
}

namespace {

// A record's text as printed: up to a zero byte, without the blanks around it.
std::string Printed(std::string_view text) { return Trim(text.substr(0, text.find('\0'))); }

}  // namespace

PipeRowFigures CountPipeRowFigures(const Project& p)
{
    PipeRowFigures f;
    // Keyed by the node's number, so a node that several rows share counts once.
    std::set<double> inactive;
    // An empty row table gives -1 here, and the loop does not run.
    const int rows = std::min<int>(MaxPipes, static_cast<int>(p.PipeDataRows.size()) - 1);
    for (int i = 1; i <= rows; ++i) {
        const PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        const std::string beg = Trim(r.BegNode), end = Trim(r.EndNode);
        if (beg.empty() && end.empty()) continue;
        if (!beg.empty() && !end.empty() && r.Active == 0) ++f.InactivePipes;
        if (Printed(r.BegKFactor.str()) == "Inact" && !beg.empty()) inactive.insert(Val(beg));
        if (Printed(r.EndKFactor.str()) == "Inact" && !end.empty()) inactive.insert(Val(end));
        // The first active pump row wins; later ones are ignored.
        if (!f.PumpRow && r.Active != 0 && r.Material == MaterialFirePump) {
            f.PumpRow = true;
            f.PumpOnCurve = r.MeterLoss == PumpCurveMarker;
            // The curve marker and negative values give a loss of 0, while a loss of 12 stays 12.
            f.PumpRowLoss = (r.MeterLoss == PumpCurveMarker || r.MeterLoss < 0) ? 0 : r.MeterLoss;
        }
    }
    f.InactiveDischarges = static_cast<std::int16_t>(inactive.size());
    return f;
}

void KeepRunInputs(Project& p) { p.Run = RunInputs{p.SystemData, p.CalculationData, CountPipeRowFigures(p)}; }

// The solution figures and the demand point also come from the kept copy, so KeepRunInputs has to
// run after they are stored.
void TakeRunInputs(Project& p)
{
    if (!p.Run) return;
    SystemDataRecord system = p.Run->SystemData;
    // This is a reference, so p.SystemData may be overwritten only after the last read through it.
    const SystemDataRecord& now = p.SystemData;
    system.InRackSprinklerAllowance = now.InRackSprinklerAllowance;
    system.InsideHoseStreamAllowance = now.InsideHoseStreamAllowance;
    system.OutsideHoseStreamAllowance = now.OutsideHoseStreamAllowance;
    system.LaborRate = now.LaborRate;
    system.OtherLaborHours = now.OtherLaborHours;
    system.OtherMaterialCosts = now.OtherMaterialCosts;
    system.SystemComment = now.SystemComment;
    system.SystemPrintComment = now.SystemPrintComment;
    system.HydrantElevation = now.HydrantElevation;
    system.TemperatureRating = now.TemperatureRating;
    CalculationRecord calculation = p.Run->CalculationData;
    calculation.CalculationComment = p.CalculationData.CalculationComment;
    p.SystemData = system;
    p.CalculationData = calculation;
}

// A kept run is restored whatever inputsChanged says; without one, changed inputs clear the
// results and unchanged inputs leave them.
void AsTheRunPrints(Project& p, std::int16_t inputsChanged)
{
    if (HasCalculationResults(p)) {
        if (p.Run)
            TakeRunInputs(p);
        else if (inputsChanged != 0)
            ClearCalculationResults(p);
    }
    // Tested again because the branches above may have changed the results.
    if (!HasCalculationResults(p)) p.Run.reset();
}

}  // namespace quella
