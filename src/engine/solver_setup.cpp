/*
 * Turns the project's calculation data into the settings the solve works from, deriving the target
 * pressure from the design density and the peaking switch from the nodes' area groups. Some
 * settings are written only for certain option values and otherwise keep what an earlier call
 * left, so the settings are not a pure function of the project.
 */
#include <cmath>
#include <string>

#include "engine/solver_steps.h"
#include "project/areagroups.h"

namespace quella {

// Supply mode yields 0, which also keeps PrepareSolverSettings from deriving a target pressure
// from the density there.
float GetDesignDensity(const Project& project, int flag)
{
    if (project.CalculationData.SupplyMode == -1) return 0.0f;
    return flag == -1 ? project.CalculationData.MinDesiredDensity : project.SystemData.MinimumDesiredDensity;
}

// The first node with a group letter sets the group to compare with. The second loop tests every
// node, lettered or not, so a node with an empty group beside one in a lettered group also gives
// true.
bool HasSeveralSprinklerGroups(const Project& project)
{
    const int n = project.NodeCount;
    int first = 0;
    for (int i = 1; i <= n; ++i)
        if (HasGroupLetter(project.NodeTable[static_cast<std::size_t>(i)].AreaGroup.str())) {
            first = i;
            break;
        }
    if (first == 0) return false;
    const std::string g = project.NodeTable[static_cast<std::size_t>(first)].AreaGroup.trimmed();
    for (int i = 1; i <= n; ++i)
        if (project.NodeTable[static_cast<std::size_t>(i)].AreaGroup.trimmed() != g) return true;
    return false;
}

void PrepareSolverSettings(SolverContext& c)
{
    const Project& p = c.project;
    const CalculationRecord& cd = p.CalculationData;
    SolverSettings& s = c.solver.settings;

    s.HMDTargetPressure = cd.MinHMDPressure;
    const float d = GetDesignDensity(p, -1);
    // A density of 0.1 gives 3 psi; 0.02 gives 0.6, below 1, so 0.14 is used. A pressure entered
    // in the project takes precedence, and a density under 0.02 leaves the target at 0.
    const float thirty = 30.0f * d;
    const float fallback = thirty >= 1.0f ? thirty : 0.14f;
    if (s.HMDTargetPressure == 0 && d >= 0.02f) s.HMDTargetPressure = fallback;
    s.DesignDensity = d;

    s.AllowedVelocity = cd.MaxAllowableWaterVelocity;
    s.AllowedFrictionLoss = cd.MaxAllowableFrictionLoss;
    s.InitialDamping = cd.InitialDampingFactor;
    s.MinimumDamping = cd.MinimumDampingFactor;
    s.SolverInflowNodes = {InflowNodeNumber, cd.InflowNodes[1], cd.InflowNodes[2]};
    s.SolverInflowPressures = cd.InflowResidualPressure;
    // The boost goes on pressures just copied afresh from the project, so repeated calls do not
    // add it up.
    if (cd.SupplyMode == -1)
        for (double& pressure : s.SolverInflowPressures) pressure += c.solver.ConstantPumpBoost;
    // The copy above discarded any pump boost added to the first pressure, so
    // ApplyStartingPressures must be free to add it again.
    c.solver.PumpBoostApplied = 0;

    s.UseLargestCorrectionTest = cd.UseMaxImbalance;
    s.UseAverageCorrectionTest = cd.UseAverageImbalance;
    // With both tests on, the largest-correction tolerance serves both; with neither, the earlier
    // tolerance stays.
    if (cd.UseMaxImbalance == -1)
        s.ConvergenceTolerance = cd.MaxNodePressureImbalance;
    else if (cd.UseAverageImbalance == -1)
        s.ConvergenceTolerance = cd.AverageNodePressureImbalance;

    s.SolverDefaultKFactor = p.SystemData.DefaultKFactor;
    s.SolverMaxAreaPerSprinkler = p.SystemData.MaximumAreaPerSprinkler;

    // Demand wins if both flags are set.
    if (cd.DemandMode == -1)
        s.SolveMode = DemandMode;
    else if (cd.SupplyMode == -1)
        s.SolveMode = SupplyMode;

    // Peaking over a single group would restrict nothing; an earlier solve's
    // setting does not carry over.
    if (cd.AutomaticPeaking == 1)
        s.PeakingActive = HasSeveralSprinklerGroups(p) ? 1 : 0;
    else if (cd.AutomaticPeaking == 0)
        s.PeakingActive = 0;

    if (cd.UseResidualPressureEstimates == 1)
        s.UseEstimatesFlag = 1;
    else if (cd.UseResidualPressureEstimates == 0)
        s.UseEstimatesFlag = 0;

    for (int i = 0; i < 12; ++i) {
        s.SolverInflowNodeList[static_cast<std::size_t>(i)] = cd.InflowNodeList[static_cast<std::size_t>(i)];
        s.SolverInflowPressureList[static_cast<std::size_t>(i)] = cd.InflowPressureList[static_cast<std::size_t>(i)];
    }
    if (c.state.AutoSizeRequested == -1) {
        s.TypeGroupMaxDiameter = cd.MaxDiameterForTypeGroup;
        s.TypeGroupMinDiameter = cd.MinDiameterForTypeGroup;
    }
}

}  // namespace quella
