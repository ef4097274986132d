#include "project/calculation_results.h"

#include <algorithm>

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
}

bool HasCalculationResults(const Project& p)
{
    const CalculationRecord& cd = p.CalculationData;
    if (cd.UniquePipeSectionCount > 0 || cd.FlowingSprinklers != 0 || cd.SprinklerFlow != 0 || cd.DemandFlow != 0 ||
        cd.RequiredResidualPressure != 0 || p.SystemData.CalculatedFlowRate != 0 ||
        p.SystemData.CalculatedResidualPressure != 0)
        return true;
    const std::size_t nodes = std::min<std::size_t>(std::max<int>(p.NodeCount, 0) + 1, p.NodeTable.size());
    for (std::size_t i = 1; i < nodes; ++i)
        if (p.NodeTable[i].Pressure != 0 || p.NodeTable[i].SprinklerFlow != 0) return true;
    const std::size_t pipes = std::min<std::size_t>(std::max<int>(p.CalcPipeCount, 0) + 1, p.CalcPipes.size());
    for (std::size_t j = 1; j < pipes; ++j)
        if (p.CalcPipes[j].FlowRate != 0) return true;
    return false;
}

}  // namespace quella
