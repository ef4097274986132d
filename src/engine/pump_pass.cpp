// After a solve: the summary figures, the demand point, the fire pump's boost
// from its curve, and the result records.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/engine.h"
#include "engine/pump.h"
#include "engine/tables_internal.h"
#include "project/numbers.h"

namespace quella {

namespace {

// A settled Supply-mode boost that came out negative still marks a working pump.
constexpr double SmallestSettledBoost = 0.00001;

// The solve balances a pump's ends with its own flow through the pump, which
// the records replace by the flow its neighbours carry. Each end is balanced
// again with the element flows as they now stand (what leaves less what
// arrives, with what the node gives off), and the two node flow figures follow.
void BalancePumpEnds(Project& pj, const EngineTables& t)
{
    const int pipes = std::min<int>(pj.CalcPipeCount, static_cast<int>(pj.CalcPipes.size()) - 1);
    auto number = [](const std::vector<std::int16_t>& v, int k) {
        return k < int(v.size()) ? int(v[std::size_t(k)]) : 0;
    };
    const int nodes = std::min<int>(pj.NodeCount, static_cast<int>(pj.NodeTable.size()) - 1);
    for (int end = 1; end <= 2; ++end) {
        const int node = t.PumpNodePair[std::size_t(end)];
        if (node == 0) continue;
        for (int i = 1; i <= nodes; ++i) {
            NodeRecord& n = pj.NodeTable[std::size_t(i)];
            if (n.NodeNumber != node) continue;
            double balance = n.SprinklerFlow + n.NonSprinklerFlow;
            for (int k = 1; k <= pipes; ++k) {
                if (number(t.CalcPipeBegNumbers, k) == node)
                    balance += pj.CalcPipes[std::size_t(k)].FlowRate;
                else if (number(t.CalcPipeEndNumbers, k) == node)
                    balance -= pj.CalcPipes[std::size_t(k)].FlowRate;
            }
            n.FlowImbalance = balance;
            break;
        }
    }
    double signedLargest = 0, absSum = 0;
    for (int i = 1; i <= nodes; ++i) {
        const double c = pj.NodeTable[std::size_t(i)].FlowImbalance;
        if (std::fabs(c) > std::fabs(signedLargest)) signedLargest = c;
        absSum += std::fabs(c);
    }
    pj.FinalImbalances[2] = signedLargest;
    pj.FinalImbalances[3] = nodes > 0 ? absSum / nodes : 0.0;
}

}  // namespace

PumpPassOutcome Engine::StoreResultsAndRunPumpPass()
{
    Project& pj = project_;
    CalculationRecord& cd = pj.CalculationData;

    // 1. The suction path. A sprinkler ahead of the pump makes the results wrong:
    // the run ends as failed.
    TracePumpSuctionPath();
    if (state_.CalculationError == 1) return PumpPassOutcome::Failed;

    // 2. Summary.
    const SolverState& s = solver_;
    tables_.FlowingSprinklerCount = s.FlowingSprinklerCount;
    cd.UniquePipeSectionCount = pj.CalcPipeCount;
    cd.FlowingSprinklers = static_cast<std::int16_t>(s.FlowingSprinklerCount);
    cd.MaxVelocity = s.LargestVelocity;
    cd.MaxVelocityPipe = static_cast<std::int16_t>(s.LargestVelocityPipe);
    cd.SprinklerFlow = s.TotalSprinklerFlow;
    cd.NonSprinklerFlow = s.TotalNonSprinklerFlow;
    if (solver_.settings.SolveMode == DemandMode) {
        cd.HMDNode = static_cast<std::int16_t>(solver_.CurrentHMDNode);
        cd.HMDResidualPressure = solver_.CurrentHMDPressure;
        cd.HMDFlow = solver_.CurrentHMDFlow;
    } else if (solver_.settings.SolveMode == SupplyMode) {
        cd.HMDNode = static_cast<std::int16_t>(solver_.CurrentHMDNode);
        cd.HMDResidualPressure = solver_.LowestSprinklerPressure;
        cd.HMDFlow = solver_.CurrentHMDFlow;
    }

    // 3. The inflow element of the solve.
    const int elements = std::min<int>(solver_.ElementCount, static_cast<int>(solver_.PipeMatrix.size()) - 1);
    for (int e = 1; e <= elements; ++e) {
        const ElementRow& row = solver_.PipeMatrix[e];
        if (row[pm::OwnNode] != InflowNodeNumber && row[pm::OwnNode] != pj.RealFirstInflowNodeNumber) continue;
        cd.RequiredResidualPressure = row[pm::OwnHead] - row[pm::ElevationHead];
        cd.DemandFlow = row[pm::Flow];
        pj.SystemData.CalculatedResidualPressure = static_cast<float>(cd.RequiredResidualPressure);
        pj.SystemData.CalculatedFlowRate = static_cast<float>(cd.DemandFlow);
        cd.MatrixElementCount = static_cast<std::int16_t>(solver_.ElementCount);
        break;
    }

    // 4. The fire pump: only the first one takes part.
    int pumpIndex = 0;
    const int limit = std::min<int>(MaxPipes, static_cast<int>(pj.CalcPipes.size()) - 1);
    for (int p = 1; p <= limit && pumpIndex == 0; ++p)
        if (pj.CalcPipes[p].Material == MaterialFirePump) pumpIndex = p;

    // 5. The boost from the pump curve, at the flow into the pump, with the
    // project's own curve (psi from gpm).
    const bool inPumpPass =
        state_.PumpCurveActive == -1 || (pumpIndex != 0 && pj.CalcPipes[pumpIndex].DeviceLoss == PumpCurveMarker);
    if (inPumpPass && pumpIndex != 0) {
        double& boost = pj.CalcPipes[pumpIndex].DeviceLoss;
        const std::optional<double> inflow = PumpInflow(pumpIndex);
        const double q = inflow.value_or(0.0);
        // Settled when the flow into the pump is the one the solve's boost was
        // taken at (a solve that added no boost of its own: the last boost's).
        const bool boostAtThisFlow = solver_.PumpBoostApplied != -1 || std::fabs(solver_.Mends.PumpBoostFlow - q) < 0.1;
        if (inflow && state_.PumpCurveActive == -1 && std::fabs(lastPumpInflow_ - q) < 0.1 && boostAtThisFlow) {
            // The boost the solve added to the inflow pressure is the one the
            // records take off again, so the inflow node keeps the pressure given.
            boost =
                solver_.PumpBoostApplied == -1 ? double(solver_.PumpBoost) : PumpCurvePressure(cd.PumpCoefficients, q);
            if (boost < 0) boost = SmallestSettledBoost;
        } else if (q == 0) {
            boost = 0;
        } else {
            boost = PumpCurvePressure(cd.PumpCoefficients, q);
            lastPumpInflow_ = q;
            if (cd.SupplyMode != 0 && cd.DemandMode != -1) {
                solver_.Mends.PumpBoostFlow = q;
                state_.PumpCurveActive = -1;
                return PumpPassOutcome::AnotherPass;
            }
            if (boost < 0) {
                Say("Based on the entered pump curve data and the flow entering the pump, the calculated pump pressure "
                    "boost is " +
                    FormatNumber(boost, "0.0#") + " which is negative, so it will be set to zero.");
                boost = 0;
            }
            if (static_cast<float>(boost) > static_cast<float>(MaxPumpBoost)) {
                Say("Based on the entered pump curve data and the flow entering the pump, the calculated pump pressure "
                    "boost is too large, so it will be set to the maximum allowable value of " +
                    DoubleToText(MaxPumpBoost) + ".");
                boost = MaxPumpBoost;
            }
        }
    }

    // 6. A fixed boost of zero.
    if (pumpIndex != 0 && pj.CalcPipes[pumpIndex].DeviceLoss == 0 && !inPumpPass) {
        Say("The pump boost must be nonzero for calculations to finish.");
        state_.CalculationError = 1;
        links_.pipeData.SetFocus();
        return PumpPassOutcome::Failed;
    }

    // 7, 8. The records, then in their places.
    BuildPipeSectionResults(pumpIndex);
    if (pumpIndex != 0) {
        EnsureCalcPipeNumbers();
        BalancePumpEnds(pj, tables_);
    }
    ArrangePipeResults();
    return PumpPassOutcome::Done;
}

}  // namespace quella
